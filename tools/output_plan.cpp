/*
 * Fixes every conversion's output path and format before anything is written, and refuses outputs
 * that collide. FileKeys turns a path into a comparison key: it is made absolute against the
 * working folder and normalised, its folder is resolved, and a link in the last part is followed
 * to its target. Each folder is resolved and listed once and cached in m_folders. PlanOutputs
 * first keys all inputs. Then, for each input, it derives the output with OutputFor, keys it, and
 * refuses it when the key equals an input's key or an earlier output's key. Distinct output
 * folders are collected in first-seen order.
 */
#include "tools/output_plan.h"
#include "tools/utf8_path.h"

#include <map>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {
// One name per file: absolute, normalised, with its folder (and a link as the last part)
// resolved. Each folder is resolved and listed once, so a batch costs a few lookups per folder
// instead of several per file.
class FileKeys {
  public:
    // On failure current_path yields an empty path, so relative files are then keyed as given.
    FileKeys() {
        std::error_code ignored;
        m_workingFolder = fs::current_path(ignored);
    }

    // The file's key, and what the folder's listing showed under its name (none when the
    // folder could not be listed; not_found when the name is free).
    fs::path KeyOf(const fs::path& file, fs::file_type* listed = nullptr) {
        // operator/ keeps an absolute file unchanged. In the working folder /dir, "./a.bmp"
        // becomes /dir/a.bmp.
        const fs::path absolute = (m_workingFolder / file).lexically_normal();
        const Folder& folder = FolderOf(absolute.parent_path());
        const fs::file_type type = TypeOf(folder, absolute);
        if (listed != nullptr) *listed = folder.listed ? type : fs::file_type::none;
        if (type == fs::file_type::symlink) {
            std::error_code error;
            // When the link cannot be resolved, the key falls back to the resolved folder plus the
            // name, so the link itself is compared.
            fs::path target = fs::weakly_canonical(absolute, error);
            if (!error) return target;
        }
        return folder.key / absolute.filename();
    }

  private:
    struct Folder {
        fs::path key;
        bool listed = false;
        std::unordered_map<fs::path::string_type, fs::file_type> types;
    };

    const Folder& FolderOf(const fs::path& path) {
        // The first request default-constructs a Folder and fills it below. Later requests return
        // the cached entry unchanged. std::map keeps the returned references valid as entries are
        // added.
        auto [known, added] = m_folders.try_emplace(path);
        Folder& folder = known->second;
        if (!added) return folder;
        std::error_code error;
        folder.key = fs::weakly_canonical(path, error);
        // A folder that cannot be resolved is keyed by its normalised path.
        if (error) folder.key = path;
        // The listing's own file types tell links from files without a lookup per name.
        fs::directory_iterator entries(path, error);
        // The loop stops at the first error. A partial listing is then kept, but listed stays
        // false, so TypeOf ignores it.
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            // is_symlink and is_regular_file read the listing's type; symlink_status would
            // look each name up again.
            const fs::file_type type = entries->is_symlink(error)        ? fs::file_type::symlink
                                       : entries->is_regular_file(error) ? fs::file_type::regular
                                                                         : fs::file_type::unknown;
            folder.types.emplace(entries->path().filename().native(), type);
        }
        // A folder still to be created holds nothing yet.
        folder.listed = !error || error == std::errc::no_such_file_or_directory;
        return folder;
    }

    static fs::file_type TypeOf(const Folder& folder, const fs::path& file) {
        if (folder.listed) {
            const auto found = folder.types.find(file.filename().native());
            // A name missing from a listed folder is free.
            return found == folder.types.end() ? fs::file_type::not_found : found->second;
        }
        std::error_code error;
        // symlink_status does not follow links, so a link still reads as symlink here, as it does
        // in a listing.
        return fs::symlink_status(file, error).type();
    }

    fs::path m_workingFolder;
    std::map<fs::path, Folder> m_folders;
};

// A device or FIFO (/dev/null, a pipe to another program) is written through and has no
// extension to go by.
bool IsChannel(const fs::path& file) {
    std::error_code error;
    // status follows links, so a link to a device or FIFO counts as a channel too.
    const fs::file_status status = fs::status(file, error);
    return !error &&
           (fs::is_character_file(status) || fs::is_block_file(status) || fs::is_fifo(status));
}

bool ChooseFormats(const ReportOptions& options, bool intoFolder, ImageFormat& format,
                   std::string& error) {
    format = options.format.value_or(ImageFormat::Bmp);
    // Only a single named file on disk takes its format from the name. A folder, standard output
    // and a channel keep --format, or BMP.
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
    // Checked whichever way the format was chosen, including the BMP default.
    if (!CanWrite(format)) {
        error = "this build cannot write PNG files";
        return false;
    }
    return true;
}

fs::path OutputFor(const ReportOptions& options, bool intoFolder, ImageFormat format,
                   const fs::path& input) {
    // The empty path is how standard output is marked.
    if (options.OutputToStdout()) return {};
    // "in/scan.dat" becomes "in/scan" plus the format's extension, beside its input.
    if (!options.output) return fs::path(input).replace_extension(ExtensionOf(format));
    // Only the stem is kept, so inputs from different folders with the same stem meet in one
    // output name, and every input after the first is refused below.
    if (intoFolder) return *options.output / fs::path(input.stem()).concat(ExtensionOf(format));
    return *options.output;
}
}  // namespace

std::optional<OutputPlan> PlanOutputs(const ReportOptions& options, std::string& error) {
    std::error_code ignored;
    // Folder mode applies with several inputs, or when -o names an existing directory. It never
    // applies to standard output.
    const bool intoFolder =
        options.output && !options.OutputToStdout() &&
        (options.inputs.size() > 1 || fs::is_directory(*options.output, ignored));
    ImageFormat format = ImageFormat::Bmp;
    if (!ChooseFormats(options, intoFolder, format, error)) return std::nullopt;

    OutputPlan plan;
    if (intoFolder) plan.folderToCreate = *options.output;
    FileKeys keys;
    std::unordered_map<fs::path::string_type, std::size_t> inputs;
    std::vector<bool> inputsRegular(options.inputs.size());
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        fs::file_type listed = fs::file_type::none;
        // try_emplace keeps the first index when two inputs share a key, so messages name the
        // earlier input.
        inputs.try_emplace(keys.KeyOf(options.inputs[i], &listed).native(), i);
        inputsRegular[i] = listed == fs::file_type::regular;
    }
    std::unordered_map<fs::path::string_type, std::size_t> outputs;
    std::map<fs::path::string_type, bool> folders;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const fs::path& input = options.inputs[i];
        PlannedConversion& planned = plan.conversions.emplace_back();
        planned.input = input;
        planned.inputRegular = inputsRegular[i];
        planned.format = format;
        planned.output = OutputFor(options, intoFolder, format, input);
        // Standard output skips every collision check and adds no folder.
        if (planned.output.empty()) continue;
        fs::file_type listed = fs::file_type::none;
        const fs::path key = keys.KeyOf(planned.output, &listed);
        planned.regularOrAbsent =
            listed == fs::file_type::regular || listed == fs::file_type::not_found;
        // The replace-an-input check comes before the duplicate check, so an output that is both
        // gets the input message.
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
        // Parents are compared by key, so two spellings of one folder are cleaned once.
        if (folders.try_emplace(key.parent_path().native(), true).second) {
            plan.outputFolders.push_back(key.parent_path());
        }
    }
    return plan;
}
