// veltrin-report against the floor of its work, side by side in one run: for each of a batch of
// fingerprint-like 10,752-byte report files, the floor opens, reads and closes the input and
// writes a 28,726-byte temporary file that it renames into place; the tool does that and all
// its decoding, stretching and encoding besides. Both run as programs of their own (the floor
// is this program started again), so both pay for starting a process; their processor time
// (user + system) comes from the system's own accounting.
// Usage: veltrin-report-bench TOOL [files (1000)] [rounds (5)]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kReportBytes = 10752;
constexpr std::size_t kBmpBytes = 28726;

struct Cost {
    double processorSeconds;
    double userSeconds;
    double wallSeconds;
};

// Ridges curving around a core that moves from file to file, with sensor noise; the unused
// tail is noise as well.
std::vector<std::uint8_t> FingerprintLike(unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 12.0f);
    std::vector<std::uint8_t> file(kReportBytes);
    const float cx = 30.0f + static_cast<float>(random() % 36);
    const float cy = 30.0f + static_cast<float>(random() % 36);
    for (std::size_t i = 0; i < file.size(); ++i) {
        const float x = static_cast<float>(i % 96) - cx;
        const float y = static_cast<float>(i / 96) - cy;
        const float ridge = std::sin(std::sqrt(x * x + 0.6f * y * y) * 0.7f);
        file[i] = static_cast<std::uint8_t>(
            std::clamp(120.0f + 70.0f * ridge + noise(random), 0.0f, 255.0f));
    }
    return file;
}

// The least any converter must do for one file.
void Floor(const std::vector<fs::path>& inputs, const fs::path& out) {
    std::vector<std::uint8_t> bytes(kReportBytes);
    std::vector<std::uint8_t> picture(kBmpBytes, 0x80);
    const std::string temporary = (out / ".floor.tmp").string();
    for (const fs::path& input : inputs) {
        const int in = open(input.c_str(), O_RDONLY);
        if (in < 0 || read(in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            std::_Exit(1);
        }
        close(in);
        const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 ||
            write(file, picture.data(), picture.size()) != static_cast<ssize_t>(picture.size())) {
            std::_Exit(1);
        }
        close(file);
        const std::string target = (out / input.stem()).string() + ".bmp";
        if (rename(temporary.c_str(), target.c_str()) != 0) std::_Exit(1);
    }
}

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs a program with these arguments, its standard output thrown away.
[[noreturn]] void Exec(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execv(args[0].c_str(), argv.data());
    std::_Exit(127);
}

template <typename Child>
Cost Measure(Child child) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        child();
        std::_Exit(0);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a measured run failed\n");
        std::exit(1);
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return {Seconds(usage.ru_utime) + Seconds(usage.ru_stime), Seconds(usage.ru_utime),
            wall.count()};
}

Cost RunTool(const std::string& tool, const std::vector<fs::path>& inputs, const fs::path& out,
             unsigned jobs) {
    return Measure([&] {
        std::vector<std::string> args = {tool, "-j", std::to_string(jobs), "-o", out.string()};
        for (const fs::path& input : inputs) args.push_back(input.string());
        Exec(std::move(args));
    });
}

Cost RunFloor(const std::vector<fs::path>& inputs, const fs::path& out) {
    return Measure([&] {
        std::vector<std::string> args = {fs::read_symlink("/proc/self/exe").string(), "--floor",
                                         out.string()};
        for (const fs::path& input : inputs) args.push_back(input.string());
        Exec(std::move(args));
    });
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--floor") {
        Floor(std::vector<fs::path>(argv + 3, argv + argc), argv[2]);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TOOL [files] [rounds]\n", argv[0]);
        return 2;
    }
    const std::string tool = argv[1];
    const std::size_t count = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

    std::string pattern = (fs::temp_directory_path() / "veltrin-report-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path work = pattern;
    fs::create_directories(work / "in");
    std::vector<fs::path> inputs;
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<std::uint8_t> bytes = FingerprintLike(static_cast<unsigned>(i));
        inputs.push_back(work / "in" / ("frame" + std::to_string(i) + ".bin"));
        std::FILE* file = std::fopen(inputs.back().c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // Rounds alternate, so a load that comes and goes on the machine meets every contender.
    std::vector<double> floorCpu, floorUser, toolCpu, toolUser, toolWall, threadsWall;
    for (int round = 0; round < rounds; ++round) {
        for (const char* folder : {"floor", "tool", "threads"}) {
            fs::remove_all(work / folder);
            fs::create_directories(work / folder);
        }
        const Cost floor = RunFloor(inputs, work / "floor");
        floorCpu.push_back(floor.processorSeconds);
        floorUser.push_back(floor.userSeconds);
        const Cost alone = RunTool(tool, inputs, work / "tool", 1);
        toolCpu.push_back(alone.processorSeconds);
        toolUser.push_back(alone.userSeconds);
        toolWall.push_back(alone.wallSeconds);
        threadsWall.push_back(RunTool(tool, inputs, work / "threads", cores).wallSeconds);
    }
    fs::remove_all(work);

    const double perFile = 1e6 / static_cast<double>(count);
    const double floorUs = Median(floorCpu) * perFile;
    const double toolUs = Median(toolCpu) * perFile;
    std::printf("files: %zu, rounds: %d (medians)\n", count, rounds);
    std::printf("floor          %8.1f us processor per file (%.1f us of it in the program)\n",
                floorUs, Median(floorUser) * perFile);
    std::printf(
        "veltrin-report %8.1f us processor per file (%.1f us of it in the program) with "
        "-j 1: %.2fx the floor\n",
        toolUs, Median(toolUser) * perFile, toolUs / floorUs);
    std::printf("veltrin-report -j 1: %.0f files/s wall; -j %u: %.0f files/s wall, %.2fx\n",
                static_cast<double>(count) / Median(toolWall), cores,
                static_cast<double>(count) / Median(threadsWall),
                Median(toolWall) / Median(threadsWall));
    return 0;
}
