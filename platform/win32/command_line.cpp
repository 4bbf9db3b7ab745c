#include "platform/win32/command_line.h"

#include <cwctype>

#include "platform/win32/text_convert.h"

namespace {

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

}  // namespace

std::optional<StationOptions> ParseStationOptions(const std::vector<std::wstring>& arguments,
                                                  std::string& error) {
    StationOptions options;
    for (const std::wstring& argument : arguments) {
        const std::wstring lower = Lower(argument);
        if (lower == L"/simulate") {
            options.simulate = true;
            continue;
        }
        if (lower.starts_with(L"/simulate:")) {
            const std::string name = WideToUtf8(argument.substr(10));
            const std::optional<SimModel> model = SimModelFromText(name);
            if (!model) {
                error = "unknown simulated model \"" + name + "\": use 6316, 6317 or 6318\n";
                return std::nullopt;
            }
            options.simulate = true;
            options.model = *model;
            continue;
        }
        error = "unknown argument \"" + WideToUtf8(argument) +
                "\": Veltrin.exe takes only /simulate[:6316|6317|6318]\n";
        return std::nullopt;
    }
    return options;
}
