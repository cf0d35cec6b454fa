#pragma once

// An X server of one test's own: an Xvfb that picks a free display number
// and says which once it takes connections. Tests on displays of their own
// run side by side: no program finds another test's window, no window takes
// another test's pointer or keys, and none covers another's window.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

class PrivateDisplay {
public:
    // Starts the server, its messages going to `log`, and waits up to
    // `timeout` for it to take connections.
    PrivateDisplay(const std::filesystem::path& log, std::chrono::milliseconds timeout) {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            Child(log, ready[1]);
        }
        close(ready[1]);
        if (pid > 0) {
            name = ReadDisplayNumber(ready[0], timeout);
        }
        close(ready[0]);
    }
    ~PrivateDisplay() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // The display's name for DISPLAY (":5"), empty when the server did not
    // come up in time.
    const std::string& GetName() const { return name; }

private:
    static void Child(const std::filesystem::path& log, int ready) {
        // The server ends with the test process, also when a timeout kills
        // that process before its destructors run.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        const std::string fd = std::to_string(ready);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }

    // The number that the server writes once it is ready, as ":<number>";
    // empty when the server ends or stays silent for `timeout`.
    static std::string ReadDisplayNumber(int ready, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string number;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait = {ready, POLLIN, 0};
            if (left.count() <= 0 || poll(&wait, 1, int(left.count())) <= 0) {
                return std::string();
            }
            char c = 0;
            if (read(ready, &c, 1) != 1) {
                return std::string();
            }
            if (c == '\n') {
                return number.empty() ? std::string() : ":" + number;
            }
            number += c;
        }
    }

    pid_t pid = -1;
    std::string name;
};
