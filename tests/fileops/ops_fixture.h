// The operations' fixture: a temporary device, a recording message box that answers from a
// queue, and a picture of the whole device on the host to compare before and after.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "platform/win32/file_operation.h"
#include "tests/support/temp_device.h"

struct ShownBox {
    std::u16string text;
    UINT type;
    bool operator==(const ShownBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ShownBox& box)
{
    std::string text;
    for (char16_t c : box.text)
        text += c < 0x80 ? static_cast<char>(c) : '?';
    return os << "{\"" << text << "\", " << box.type << "}";
}

// The presenter of every operation while a test runs: it records each box, with its
// reason and further lines apart, and answers from the queue, else OK or Yes.
class OpsTest : public testing::Test, public OperationPresenter {
protected:
    void SetUp() override { m_pPrevious = SetOperationPresenter(this); }
    void TearDown() override { SetOperationPresenter(m_pPrevious); }

    int Ask(const OperationMessage& message) override
    {
        boxes.push_back({message.pszText, message.nType});
        reasons.push_back(message.pszReason != nullptr ? message.pszReason : u"");
        details.push_back(message.pszDetails != nullptr ? message.pszDetails : u"");
        offersStop.push_back(message.bOfferStop != FALSE);
        if (!answers.empty()) {
            const int nAnswer = answers.front();
            answers.pop_front();
            return nAnswer;
        }
        return (message.nType & 0x0F) == MB_YESNO ? IDYES : IDOK;
    }

    // A list of existing device paths, each looked up as the commands do.
    void Fill(CFileList& list, std::initializer_list<const char16_t*> paths)
    {
        for (const char16_t* path : paths)
            ASSERT_TRUE(list.AddPath(path)) << ShownBox{path, 0};
    }

    // Every entry under the device root on the host, without following links: "D" for a
    // folder, "F:" and the contents for a file, "L:" and the target for a link.
    std::map<std::string, std::string> Picture(const std::string& rel = "") const
    {
        std::map<std::string, std::string> picture;
        Walk(rel, picture);
        return picture;
    }

    // Names that only a half-done copy or write would leave behind.
    int CountLeftovers() const
    {
        int n = 0;
        for (const auto& [path, kind] : Picture())
            n += path.find(".partial-") != std::string::npos ? 1 : 0;
        return n;
    }

    std::vector<ShownBox> boxes;
    std::vector<std::u16string> reasons;  // of each box, "" for none
    std::vector<std::u16string> details;  // of each box, "" for none
    std::vector<bool> offersStop;         // of each box
    std::deque<int> answers;
    TempDevice dev;

private:
    void Walk(const std::string& rel, std::map<std::string, std::string>& picture) const
    {
        DIR* dir = ::opendir(dev.Host(rel).c_str());
        if (!dir)
            return;
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = rel.empty() ? name : rel + "/" + name;
            struct stat st;
            if (::lstat(dev.Host(child).c_str(), &st) != 0)
                continue;
            if (S_ISLNK(st.st_mode)) {
                char target[4096];
                const ssize_t n = ::readlink(dev.Host(child).c_str(), target, sizeof target);
                picture[child] = "L:" + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
            } else if (S_ISDIR(st.st_mode)) {
                picture[child] = "D";
                Walk(child, picture);
            } else if (S_ISREG(st.st_mode)) {
                std::ifstream in(dev.Host(child), std::ios::binary);
                std::stringstream contents;
                contents << in.rdbuf();
                picture[child] = "F:" + contents.str();
            } else {
                picture[child] = "?";
            }
        }
        ::closedir(dir);
    }

    OperationPresenter* m_pPrevious = nullptr;
};

constexpr UINT kError = MB_OK | MB_ICONHAND;               // 16
constexpr UINT kQuestion = MB_YESNO | MB_ICONEXCLAMATION;  // 52
