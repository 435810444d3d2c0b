#include "platform/afx/label_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "platform/win32/types.h"

namespace {

// The field keeps every key it is given: one it has no use for (Up, Down, the page keys)
// would otherwise travel on to the view beneath and move its selection under the edit,
// which then ends on another item than the one being renamed.
class LabelField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        QLineEdit::keyPressEvent(event);
        event->accept();
    }
};

}  // namespace

LabelEditor::~LabelEditor()
{
    // The view is going: the owner's handler must not run on a half-destroyed view.
    m_onEnd = nullptr;
    if (m_pEdit) {
        m_pEdit->removeEventFilter(this);
        delete m_pEdit;
    }
}

void LabelEditor::Start(QWidget* pViewport, const QRect& rect, const QString& text, EndHandler onEnd)
{
    if (m_pEdit)
        End(true);
    auto* pEdit = new LabelField(pViewport);
    pEdit->setFrame(true);
    pEdit->setMaxLength(MAX_PATH - 1);
    pEdit->setText(text);
    pEdit->selectAll();
    QRect place = rect;
    place.setHeight(qMax(rect.height(), pEdit->sizeHint().height()));
    place.setWidth(qMax(rect.width() + 16, 80));
    pEdit->setGeometry(place);
    pEdit->installEventFilter(this);
    m_pEdit = pEdit;
    m_onEnd = std::move(onEnd);
    pEdit->show();
    pEdit->setFocus(Qt::OtherFocusReason);
}

void LabelEditor::End(bool bAccept)
{
    if (!m_pEdit)
        return;
    QLineEdit* pEdit = m_pEdit;
    m_pEdit = nullptr;
    const QString text = pEdit->text();
    EndHandler onEnd = std::move(m_onEnd);
    m_onEnd = nullptr;
    pEdit->removeEventFilter(this);
    const bool bHadFocus = pEdit->hasFocus();
    pEdit->hide();
    pEdit->deleteLater();
    if (bHadFocus && m_pView)
        m_pView->setFocus(Qt::OtherFocusReason);
    if (onEnd)
        onEnd(bAccept ? &text : nullptr);
}

bool LabelEditor::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != m_pEdit)
        return false;
    switch (pEvent->type()) {
    case QEvent::KeyPress: {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) {
            End(true);
            return true;
        }
        if (pKey->key() == Qt::Key_Escape) {
            End(false);
            return true;
        }
        return false;
    }
    case QEvent::ShortcutOverride: {
        // Enter and Escape belong to the field while it is open.
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter || pKey->key() == Qt::Key_Escape) {
            pEvent->accept();
            return true;
        }
        return false;
    }
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent*>(pEvent)->reason() != Qt::PopupFocusReason)
            End(true);
        return false;
    default:
        return false;
    }
}
