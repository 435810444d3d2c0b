// Watching host files from a test: how often one is written, and whether anyone opened
// a FIFO, without the test hanging when someone does.
#pragma once

#include <atomic>
#include <string>
#include <thread>

// Counts the times a host file is written, as the kernel reports it: created or changed
// until it is closed, or renamed into place (a save through a temporary file). The file's folder is
// watched from construction on; it is made when missing.
class FileWriteCounter {
public:
    explicit FileWriteCounter(const std::string& path);
    ~FileWriteCounter();
    FileWriteCounter(const FileWriteCounter&) = delete;
    FileWriteCounter& operator=(const FileWriteCounter&) = delete;

    // The writes since construction.
    int Count();

private:
    int m_fd = -1;
    std::string m_name;
    int m_nCount = 0;
    bool m_bInWrite = false;
};

// A FIFO made at path (its folder made when missing). Whoever opens it for reading would
// wait for a writer for ever; a thread beside the test plays that writer at once, so the
// reader sees an empty file and goes on, and records that it came.
class FifoGuard {
public:
    explicit FifoGuard(const std::string& path);
    ~FifoGuard();
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    // Someone opened the FIFO for reading.
    bool WasOpened() const { return m_bOpened; }
    // The path still names a FIFO: nothing has been written over it.
    bool IsStillFifo() const;

private:
    std::string m_path;
    std::atomic<bool> m_bOpened{false};
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};
