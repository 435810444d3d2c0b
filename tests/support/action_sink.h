// A progress sink that runs an action when an operation names a given entry, just before it
// handles it: how a test changes the disk behind an operation's back at the worst moment.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/win32/progress.h"

class ActionSink : public ProgressSink {
public:
    // bOwnOperation: the sink begins and ends an operation of its own around its life, for
    // device walks that are called without one.
    ActionSink(std::u16string path, std::function<void()> action, bool bOwnOperation = false)
        : m_path(std::move(path)),
          m_action(std::move(action)),
          m_bOwnOperation(bOwnOperation)
    {
        m_pPrevious = SetProgressSink(this);
        if (m_bOwnOperation)
            ProgressBegin(u"test");
    }
    ~ActionSink() override
    {
        if (m_bOwnOperation)
            ProgressEnd();
        SetProgressSink(m_pPrevious);
    }
    ActionSink(const ActionSink&) = delete;
    ActionSink& operator=(const ActionSink&) = delete;

    void Begin(LPCWSTR) override {}
    void Totals(DWORD, ULONGLONG) override {}
    BOOL Entry(LPCWSTR pszPath, ULONGLONG) override
    {
        if (m_path == pszPath)
            m_action();
        return TRUE;
    }
    void End() override {}

private:
    std::u16string m_path;
    std::function<void()> m_action;
    bool m_bOwnOperation;
    ProgressSink* m_pPrevious = nullptr;
};
