// Inside the platform only: the in-place edit field of a label, shared by the tree and the
// list control. Enter, or the focus leaving the field, ends it with the text as typed;
// Escape ends it without. The field is gone before the owner hears of the end, so that the
// owner's handler may show a box or start a new edit.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <functional>

class LabelEditor : public QObject {
    Q_OBJECT
public:
    // pText is null when the edit was cancelled.
    using EndHandler = std::function<void(const QString* pText)>;

    explicit LabelEditor(QWidget* pView) : QObject(pView), m_pView(pView) {}
    ~LabelEditor() override;

    // Opens the field over rect (in viewport coordinates of pViewport) with text selected.
    void Start(QWidget* pViewport, const QRect& rect, const QString& text, EndHandler onEnd);
    bool IsActive() const { return m_pEdit != nullptr; }
    // Ends a running edit as Enter would (bAccept) or as Escape would.
    void End(bool bAccept);
    QLineEdit* Editor() const { return m_pEdit; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QWidget* m_pView;
    QPointer<QLineEdit> m_pEdit;
    EndHandler m_onEnd;
};
