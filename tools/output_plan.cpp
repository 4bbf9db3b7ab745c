#include "tools/output_plan.h"

#include <map>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {
std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// One name per file: absolute, normalised, with its folder (and a link as the last part)
// resolved. Each folder is resolved once, so a batch in one folder costs one lookup per file.
class FileKeys {
  public:
    FileKeys() {
        std::error_code ignored;
        m_workingFolder = fs::current_path(ignored);
    }

    fs::path KeyOf(const fs::path& file) {
        const fs::path absolute = (m_workingFolder / file).lexically_normal();
        std::error_code error;
        if (fs::is_symlink(fs::symlink_status(absolute, error))) {
            fs::path target = fs::weakly_canonical(absolute, error);
            if (!error) return target;
        }
        return FolderKey(absolute.parent_path()) / absolute.filename();
    }

    const fs::path& FolderKey(const fs::path& folder) {
        auto [known, added] = m_folders.try_emplace(folder);
        if (added) {
            std::error_code error;
            known->second = fs::weakly_canonical(folder, error);
            if (error) known->second = folder;
        }
        return known->second;
    }

  private:
    fs::path m_workingFolder;
    std::map<fs::path, fs::path> m_folders;
};

// A device or FIFO (/dev/null, a pipe to another program) is written through and has no
// extension to go by.
bool IsChannel(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    return !error &&
           (fs::is_character_file(status) || fs::is_block_file(status) || fs::is_fifo(status));
}

bool ChooseFormats(const ReportOptions& options, bool intoFolder, ImageFormat& format,
                   std::string& error) {
    format = options.format.value_or(ImageFormat::Bmp);
    if (options.output && !intoFolder && !options.OutputToStdout() && !IsChannel(*options.output)) {
        const std::optional<ImageFormat> named = FormatForName(*options.output);
        if (!named) {
            error = "the output " + Utf8(*options.output) +
                    " needs the extension .bmp, .png or .pgm, which picks its format";
            return false;
        }
        if (options.format && *options.format != *named) {
            error = "--format contradicts the extension of the output " + Utf8(*options.output);
            return false;
        }
        format = *named;
    }
    if (!CanWrite(format)) {
        error = "this build cannot write PNG files";
        return false;
    }
    return true;
}

fs::path OutputFor(const ReportOptions& options, bool intoFolder, ImageFormat format,
                   const fs::path& input) {
    if (options.OutputToStdout()) return {};
    if (!options.output) return fs::path(input).replace_extension(ExtensionOf(format));
    if (intoFolder) return *options.output / fs::path(input.stem()).concat(ExtensionOf(format));
    return *options.output;
}
}  // namespace

std::optional<OutputPlan> PlanOutputs(const ReportOptions& options, std::string& error) {
    std::error_code ignored;
    const bool intoFolder =
        options.output && !options.OutputToStdout() &&
        (options.inputs.size() > 1 || fs::is_directory(*options.output, ignored));
    ImageFormat format = ImageFormat::Bmp;
    if (!ChooseFormats(options, intoFolder, format, error)) return std::nullopt;

    OutputPlan plan;
    if (intoFolder) plan.folderToCreate = *options.output;
    FileKeys keys;
    std::unordered_map<fs::path::string_type, std::size_t> inputs;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        inputs.try_emplace(keys.KeyOf(options.inputs[i]).native(), i);
    }
    std::unordered_map<fs::path::string_type, std::size_t> outputs;
    std::map<fs::path::string_type, bool> folders;
    for (const fs::path& input : options.inputs) {
        PlannedConversion& planned = plan.conversions.emplace_back();
        planned.input = input;
        planned.format = format;
        planned.output = OutputFor(options, intoFolder, format, input);
        if (planned.output.empty()) continue;
        const fs::path key = keys.KeyOf(planned.output);
        if (const auto replaced = inputs.find(key.native()); replaced != inputs.end()) {
            planned.refusal = "the output " + Utf8(planned.output) + " would replace the input " +
                              Utf8(options.inputs[replaced->second]);
            continue;
        }
        const auto [earlier, added] =
            outputs.try_emplace(key.native(), plan.conversions.size() - 1);
        if (!added) {
            planned.refusal = "the output " + Utf8(planned.output) +
                              " is already the output of the earlier input " +
                              Utf8(options.inputs[earlier->second]);
            continue;
        }
        if (folders.try_emplace(key.parent_path().native(), true).second) {
            plan.outputFolders.push_back(key.parent_path());
        }
    }
    return plan;
}
