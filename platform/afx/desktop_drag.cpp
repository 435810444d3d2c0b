// Drags with the desktop through Qt's drag and drop: a drop target is an event filter on its
// window's widget, and a drag that leaves the program runs Qt's drag loop with the file
// list in the clipboard's forms.
#include "platform/afx/desktop_drag.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <memory>
#include <utility>

#include "platform/afx/clipboard_block.h"
#include "platform/afx/clipboard_files.h"
#include "platform/afx/desktop_drag_hook.h"
#include "platform/afx/imagelist.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/window_bridge.h"
#include "platform/win32/local_heap.h"
#include "platform/win32/window_types.h"

namespace {

// The hook lives in a function-local static, created on first use, and is handed out by reference
// so that AfxSetDesktopDragHook can swap it in place.
DesktopDragHook& Hook()
{
    static DesktopDragHook hook;
    return hook;
}

// The data of this program's own drag while it runs: a drop that carries it is our own.
QPointer<QMimeData>& OwnData()
{
    // A QPointer turns null when its object is destroyed, so a later drag whose data reuses the
    // address is not taken for our own. Being non-null also marks a drag as running, which
    // AfxDoDragDrop checks.
    static QPointer<QMimeData> data;
    return data;
}

DROPEFFECT EffectsOf(Qt::DropActions actions)
{
    DROPEFFECT effects = DROPEFFECT_NONE;
    if (actions & Qt::CopyAction)
        effects |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction)
        effects |= DROPEFFECT_MOVE;
    return effects;
}

// A drop performs a single action, so a move wins when both bits are set: DROPEFFECT_COPY |
// DROPEFFECT_MOVE gives Qt::MoveAction.
Qt::DropAction ActionOf(DROPEFFECT effect)
{
    if (effect & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY)
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

DWORD KeyStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    DWORD dwKeys = 0;
    if (modifiers & Qt::ControlModifier)
        dwKeys |= MK_CONTROL;
    if (modifiers & Qt::ShiftModifier)
        dwKeys |= MK_SHIFT;
    if (buttons & Qt::LeftButton)
        dwKeys |= MK_LBUTTON;
    return dwKeys;
}

// The filter is a child of the widget it watches and dies with it. It holds its target and window
// as plain pointers, so the target has to revoke it before going away.
class DropFilter : public QObject {
public:
    DropFilter(COleDropTarget* pTarget, CWnd* pWnd, QWidget* widget)
        : QObject(widget),
          m_pTarget(pTarget),
          m_pWnd(pWnd),
          m_widget(widget)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_widget)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Qt derives its drag enter and drag move events from QDropEvent, so one cast serves
            // all three. Returning true afterwards keeps the widget's own handlers from answering
            // again, even after a refusal.
            Handle(static_cast<QDropEvent*>(event));
            return true;
        case QEvent::DragLeave:
            m_pTarget->OnDragLeave(m_pWnd);
            return true;
        default:
            return false;
        }
    }

private:
    void Handle(QDropEvent* event)
    {
        const QMimeData* mime = event->mimeData();
        // The data object lives on the stack and only borrows Qt's mime data, so a target must not
        // keep its address after the call returns.
        COleDataObject data;
        data.m_pData = mime;
        // Without the null test, an event with no data would match the null OwnData of an idle
        // program.
        data.m_bFromThisProgram = mime != nullptr && mime == OwnData().data();
        data.m_dwSourceEffects = EffectsOf(event->possibleActions());
        const QPoint at = event->position().toPoint();
        const CPoint point(at.x(), at.y());
        const DWORD dwKeys = KeyStateOf(event->modifiers(), event->buttons());
        DROPEFFECT effect = DROPEFFECT_NONE;
        if (event->type() == QEvent::DragEnter)
            effect = m_pTarget->OnDragEnter(m_pWnd, &data, dwKeys, point);
        else if (event->type() == QEvent::DragMove)
            effect = m_pTarget->OnDragOver(m_pWnd, &data, dwKeys, point);
        else
            effect = m_pTarget->OnDrop(m_pWnd, &data, dwKeys, point);
        // The answer is cut down to what the source offers. If only a copy is offered, copy | move
        // becomes Qt::CopyAction, while a bare move becomes nothing and counts as a refusal.
        const Qt::DropAction action = ActionOf(effect & data.m_dwSourceEffects);
        if (action != Qt::IgnoreAction) {
            event->setDropAction(action);
            event->accept();
        } else if (event->type() == QEvent::DragEnter && mime != nullptr &&
                   (data.m_bFromThisProgram || afx_clipboard::OffersFiles(*mime))) {
            // Refused here, but the drag goes on hearing of the moves: another place in the
            // window may take it.
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
        } else {
            event->ignore();
        }
    }

    COleDropTarget* m_pTarget;
    CWnd* m_pWnd;
    QWidget* m_widget;
};

}  // namespace

BOOL COleDataObject::HasFiles() const
{
    const auto* mime = static_cast<const QMimeData*>(m_pData);
    return mime != nullptr && afx_clipboard::OffersFiles(*mime);
}

HLOCAL COleDataObject::GetFileBlock(std::vector<ForeignItem>* pLeftOut) const
{
    const auto* mime = static_cast<const QMimeData*>(m_pData);
    if (mime == nullptr)
        return nullptr;
    // Exceptions end here, so the caller sees a failed read as null, just as it sees absent data.
    try {
        return afx_clipboard::ReadFormat(*mime, afx_clipboard::kFileListFormatName, pLeftOut);
    } catch (...) {
        return nullptr;
    }
}

COleDropTarget::COleDropTarget() = default;

COleDropTarget::~COleDropTarget()
{
    Revoke();
}

// A target serves one window at a time. The QPointer's holder stays allocated after the widget
// dies, so even then a new registration is refused until Revoke has run.
BOOL COleDropTarget::Register(CWnd* pWnd)
{
    QWidget* widget = WindowBridge::Widget(pWnd);
    if (widget == nullptr || m_pFilter != nullptr)
        return FALSE;
    auto* filter = new DropFilter(this, pWnd, widget);
    widget->installEventFilter(filter);
    widget->setAcceptDrops(true);
    m_pWnd = pWnd;
    // The widget may go first and take the filter with it.
    m_pFilter = new QPointer<DropFilter>(filter);
    return TRUE;
}

void COleDropTarget::Revoke()
{
    auto* pFilter = static_cast<QPointer<DropFilter>*>(m_pFilter);
    if (pFilter == nullptr)
        return;
    // This is null when the widget was destroyed first; then only the holder is left to free.
    // Otherwise deleting the filter also takes it off the widget's filter list.
    if (DropFilter* filter = pFilter->data()) {
        if (auto* widget = qobject_cast<QWidget*>(filter->parent()))
            widget->setAcceptDrops(false);
        delete filter;
    }
    delete pFilter;
    m_pFilter = nullptr;
    m_pWnd = nullptr;
}

// By default an entering drag is answered just as a move would be.
DROPEFFECT COleDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    return OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd* /*pWnd*/, COleDataObject* /*pDataObject*/, DWORD /*dwKeyState*/,
                                      CPoint /*point*/)
{
    return DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd* /*pWnd*/) {}

DROPEFFECT COleDropTarget::OnDrop(CWnd* /*pWnd*/, COleDataObject* /*pDataObject*/, DWORD /*dwKeyState*/,
                                  CPoint /*point*/)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT AfxDoDragDrop(CWnd* pSource, HLOCAL hFileBlock, CImageList* pImage, POINT ptHotspot, DROPEFFECT dwEffects)
{
    QWidget* widget = WindowBridge::Widget(pSource);
    // A second drag is refused while one runs, since OwnData can follow only one.
    if (widget == nullptr || hFileBlock == nullptr || OwnData() != nullptr ||
        !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return DROPEFFECT_NONE;
    Qt::DropActions actions;
    if (dwEffects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (dwEffects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (!actions)
        return DROPEFFECT_NONE;

    Qt::DropAction result = Qt::IgnoreAction;
    try {
        // The unique_ptr owns the data until the drag takes it over. OwnData has to be set before
        // release() empties the pointer.
        auto data = std::make_unique<QMimeData>();
        afx_clipboard::OfferBlock(afx_clipboard::kFileListFormatName, static_cast<const BYTE*>(hFileBlock),
                                  LocalSize(hFileBlock), *data);
        // Qt's drag loop deletes its drag later itself.
        auto* drag = new QDrag(widget);
        OwnData() = data.get();
        drag->setMimeData(data.release());
        if (pImage != nullptr && pImage->GetSafeHandle() != nullptr) {
            if (const QPixmap* pixmap = pImage->GetSafeHandle()->Image(0); pixmap && !pixmap->isNull()) {
                drag->setPixmap(*pixmap);
                drag->setHotSpot(QPoint(ptHotspot.x, ptHotspot.y));
            }
        }
        const Qt::DropAction preferred = (actions & Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction;
        // The hook is copied first, so replacing it during the call does not destroy the one that
        // is running. It takes the place of exec, so the drag must be scheduled for deletion here.
        if (DesktopDragHook hook = Hook()) {
            result = hook(*drag, actions);
            drag->deleteLater();
        } else {
            result = drag->exec(actions, preferred);
        }
    } catch (...) {
        result = Qt::IgnoreAction;
    }
    // This runs after success and failure alike. The drag and its data may outlive this call until
    // their deferred deletion, and a pointer left set would refuse the next drag.
    OwnData() = nullptr;
    return EffectsOf(result);
}

// The previous hook is returned so that the caller can put it back; an empty one restores Qt's own
// drag loop.
DesktopDragHook AfxSetDesktopDragHook(DesktopDragHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}
