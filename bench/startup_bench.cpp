// Start-up figure: the game program, headless, with a 1,000-object scene for one frame, start to exit.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Returns the assets root, with the scene under scenes/. The stream is a local, so it is flushed
// and closed on return, before the game program is started.
std::filesystem::path WriteScene() {
    auto dir = std::filesystem::temp_directory_path() / "magnetar-startup-assets";
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream out(dir / "scenes" / "Big.json");
    out << "{\"name\": \"Big\", \"objects\": [\n";
    // Places objects on a 40 by 25 grid, so object 999 lands at (39, 0, 24). The comma goes before
    // each object but the first, as JSON allows none after the last.
    for (int i = 0; i < 1000; ++i)
        out << (i ? ",\n" : "") << "{\"name\": \"obj" << i << "\", \"position\": [" << i % 40 << ", 0, " << i / 40
            << "], \"components\": [{\"type\": \"DemoMover\", \"speed\": 1, \"range\": 3}]}";
    out << "\n]}\n";
    return dir;
}

// The time runs from before fork until the child has been reaped, so it includes process creation
// and exit. A failed run gives -1.
double RunOnce(const std::string& exe, const std::string& assets, const std::string& data) {
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execl(exe.c_str(), exe.c_str(), "--headless", "--scene", "Big", "--frames", "1", "--assets", assets.c_str(),
              "--data-dir", data.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the parent's exit handlers and buffered output
        // copied by fork, and the non-zero status becomes -1 below.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string exe = argc > 1 ? argv[1] : MAGNETAR_EXE;
    std::string assets = WriteScene().string();
    std::string data = (std::filesystem::temp_directory_path() / "magnetar-startup-data").string();
    std::vector<double> runs;
    for (int i = 0; i < 11; ++i) {
        double ms = RunOnce(exe, assets, data);
        if (ms < 0) {
            std::printf("start-up: the game program failed\n");
            return 1;
        }
        // Eleven runs leave ten figures, so the median printed is runs[5], the sixth smallest.
        if (i > 0) runs.push_back(ms);  // the first run warms the file cache
    }
    std::sort(runs.begin(), runs.end());
    std::printf("start-up: headless, 1,000-object scene, one frame, process start to exit: median %.1f ms (min %.1f, max %.1f, %zu runs)\n",
                runs[runs.size() / 2], runs.front(), runs.back(), runs.size());
    return 0;
}
