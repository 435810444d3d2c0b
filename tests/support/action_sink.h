// A presenter that runs an action when an operation names a given entry, just before it
// handles it: how a test changes the disk behind an operation's back at the worst moment.
// While it lives it is the presenter of every operation that names none; the boxes go on
// to the presenter it took the place of. Its own operation is for the device's walks,
// which name their entries only to an operation they are given.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/win32/file_operation.h"

class ActionSink : public OperationPresenter {
public:
    ActionSink(std::u16string path, std::function<void()> action)
        : m_path(std::move(path)),
          m_action(std::move(action)),
          m_pPrevious(SetOperationPresenter(this))
    {
    }
    ~ActionSink() override { SetOperationPresenter(m_pPrevious); }
    ActionSink(const ActionSink&) = delete;
    ActionSink& operator=(const ActionSink&) = delete;

    int Ask(const OperationMessage& message) override
    {
        if (m_pPrevious != nullptr)
            return m_pPrevious->Ask(message);
        return (message.nType & 0x0F) == MB_YESNO ? IDYES : IDOK;
    }
    void OnEntry(CFileOperation& op, LPCWSTR pszPath, ULONGLONG cbEntry) override
    {
        if (m_path == pszPath)
            m_action();
        if (m_pPrevious != nullptr)
            m_pPrevious->OnEntry(op, pszPath, cbEntry);
    }

    CFileOperation* Operation() { return &m_operation; }

private:
    std::u16string m_path;
    std::function<void()> m_action;
    OperationPresenter* m_pPrevious;
    CFileOperation m_operation{u"test", this};
};
