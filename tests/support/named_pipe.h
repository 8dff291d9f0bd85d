// A named pipe for tests of opens that must not wait on one. Should an open wait after all, the
// pipe frees it after two seconds, at whichever end it waits, so that the test fails instead of
// hanging: the open then succeeds.
#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tlg::test {

class NamedPipe {
public:
    explicit NamedPipe(std::string path) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0644) == 0;
        freer_ = std::thread([this] {
            for (int i = 0; i < 200 && !done_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!done_) {
                ::close(::open(path_.c_str(), O_RDONLY | O_NONBLOCK));
                ::close(::open(path_.c_str(), O_WRONLY | O_NONBLOCK));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~NamedPipe() {
        done_ = true;
        freer_.join();
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool made() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::thread freer_;
};

} // namespace tlg::test
