/*
 * Turns the program's arguments into station options in one pass. Each argument is matched in
 * lower case against the known switches, while values such as a model name, a folder or a file
 * keep their original spelling. An argument that fits nothing adds one diagnostic line and is
 * otherwise ignored. The first non-switch argument becomes the report file.
 */
#include "platform/win32/command_line.h"

#include <cwctype>

#include "platform/win32/text_convert.h"

namespace {

constexpr std::wstring_view kSimulate = L"/simulate";
constexpr std::wstring_view kSaveDir = L"/save-dir:";

// towlower maps each character on its own, so the length and positions match the original
// argument, which the substr calls below rely on.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

bool IsSwitch(const std::wstring& argument) {
    return !argument.empty() && (argument.front() == L'/' || argument.front() == L'-');
}

}  // namespace

StationOptions ParseStationOptions(const std::vector<std::wstring>& arguments) {
    StationOptions options;
    for (const std::wstring& argument : arguments) {
        const std::wstring lower = Lower(argument);
        const std::string utf8 = WideToUtf8(argument);
        if (lower == L"/?") {
            options.showHelp = true;
        } else if (lower == kSimulate) {
            options.simulate = true;
        } else if (lower.starts_with(kSimulate) && lower[kSimulate.size()] == L':') {
            const std::string name = WideToUtf8(argument.substr(kSimulate.size() + 1));
            if (const std::optional<SimModel> model = SimModelFromText(name)) {
                options.simulate = true;
                options.model = *model;
            } else {
                options.diagnostics.push_back("unknown simulated model \"" + name +
                                              "\": use 6316, 6317 or 6318\n");
            }
        } else if (lower.starts_with(kSaveDir)) {
            // Cut from the original argument, so "/SAVE-DIR:D:\Frames" keeps the folder as
            // "D:\Frames".
            const std::wstring folder = argument.substr(kSaveDir.size());
            if (folder.empty()) {
                options.diagnostics.push_back("/save-dir: needs a folder\n");
            } else {
                options.saveDir = std::filesystem::path(folder);
            }
        } else if (IsSwitch(argument)) {
            options.diagnostics.push_back("unknown argument \"" + utf8 +
                                          "\": see Veltrin.exe /? for the options\n");
        } else if (options.reportFile) {
            // One frame is shown at a time: a second file would only replace the first.
            options.diagnostics.push_back("only one report file is imported; \"" + utf8 +
                                          "\" is left out\n");
        } else {
            options.reportFile = std::filesystem::path(argument);
        }
    }
    return options;
}

std::string UsageText() {
    return "Veltrin.exe [/simulate[:6316|6317|6318]] [/save-dir:DIR] [FILE]\n"
           "\n"
           "/simulate[:MODEL]\tplug a simulated sensor module in a second after start "
           "(MODEL 6316, the default, 6317 or 6318)\n"
           "/save-dir:DIR\tsave every shown frame as a BMP file in DIR (made when missing)\n"
           "FILE\timport this report data file once the window is up; with a copy already "
           "running, that copy imports it\n"
           "/?\tshow these options\n"
           "\n"
           "Keys: Ctrl+O imports report data, Ctrl+S saves an image; a file dropped on the "
           "window is imported.";
}
