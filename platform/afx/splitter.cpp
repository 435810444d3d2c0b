// CSplitterWnd over a QSplitter, static: its panes are made once, from class records, and
// live as long as the splitter object.
//
// The metrics map onto the QSplitter so: the handle between two panes is as wide as the
// larger of the gap between panes and the splitter bar (the bar fills the gap; the border
// space it shares with the panes lies inside it), and the border around the panes is the
// splitter's contents margin. Column 0 keeps its width as the window is resized; the
// last column takes whatever is left. Column widths are the handheld's pixels, shown
// scaled to the desktop's font; the bar and border metrics are the desktop's pixels.
#include "platform/afx/splitter.h"

#include <QApplication>
#include <QSplitter>

#include <algorithm>
#include <vector>

#include "platform/afx/device_units.h"
#include "platform/afx/view.h"
#include "platform/afx/window_bridge.h"

namespace {

QSplitter* SplitterOf(const CWnd* pWnd)
{
    return static_cast<QSplitter*>(WindowBridge::Widget(pWnd));
}

class SplitterWidget : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    // Read out by what it is, not as a nameless grip.
    QSplitterHandle* createHandle() override
    {
        QSplitterHandle* pHandle = QSplitter::createHandle();
        pHandle->setAccessibleName(QStringLiteral("Splitter bar"));
        return pHandle;
    }
};

}  // namespace

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

CSplitterWnd::CSplitterWnd()
    : m_cxSplitter(4),
      m_cySplitter(4),
      m_cxBorderShare(0),
      m_cyBorderShare(0),
      m_cxSplitterGap(4),
      m_cySplitterGap(4),
      m_cxBorder(0),
      m_cyBorder(0),
      m_nRows(0),
      m_nCols(0),
      m_pPanes{},
      m_cxIdeal{},
      m_cxMin{},
      m_cxShown{-1, -1}
{
}

CSplitterWnd::~CSplitterWnd()
{
    for (auto& row : m_pPanes) {
        for (CWnd*& pPane : row) {
            delete pPane;
            pPane = nullptr;
        }
    }
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    // One row of one or two columns is all the system lays out.
    if (m_pWidget != nullptr || nRows != 1 || nCols < 1 || nCols > 2)
        return FALSE;
    m_nRows = nRows;
    m_nCols = nCols;
    if (!Create(nullptr, nullptr, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID)) {
        m_nRows = m_nCols = 0;
        return FALSE;
    }
    return TRUE;
}

void* CSplitterWnd::CreateWidget(const CREATESTRUCTW& /*cs*/, CWnd* pParentWnd)
{
    auto* pSplitter = new SplitterWidget(Qt::Horizontal, WindowBridge::Widget(pParentWnd));
    pSplitter->setChildrenCollapsible(false);
    pSplitter->setOpaqueResize(true);
    // A moved bar is the width the next layout keeps; a pane whose width it did not change
    // keeps the width it was given.
    QObject::connect(pSplitter, &QSplitter::splitterMoved, pSplitter, [this, pSplitter]() {
        const QList<int> sizes = pSplitter->sizes();
        for (int col = 0, i = 0; col < m_nCols; ++col) {
            if (m_pPanes[0][col] == nullptr || i >= sizes.size())
                continue;
            const int cx = sizes[i++];
            if (cx != m_cxShown[col]) {
                m_cxIdeal[col] = AfxPixelsToDevice(cx);
                m_cxShown[col] = cx;
            }
        }
    });
    return pSplitter;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    if (SplitterOf(this) == nullptr || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols ||
        m_pPanes[row][col] != nullptr || pViewClass == nullptr || !pViewClass->IsDerivedFrom(RUNTIME_CLASS(CWnd)))
        return FALSE;
    CObject* pObject = pViewClass->CreateObject();
    if (pObject == nullptr)
        return FALSE;
    auto* pPane = static_cast<CWnd*>(pObject);
    m_cxIdeal[col] = sizeInit.cx;
    const UINT nID = AFX_IDW_PANE_FIRST + static_cast<UINT>(row * 16 + col);
    if (!pPane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, sizeInit.cx, sizeInit.cy), this, nID,
                       pContext)) {
        delete pPane;
        return FALSE;
    }
    m_pPanes[row][col] = pPane;
    if (QWidget* pWidget = WindowBridge::Widget(pPane)) {
        int index = 0;
        for (int c = 0; c < col; ++c)
            index += m_pPanes[row][c] != nullptr ? 1 : 0;
        SplitterOf(this)->insertWidget(index, pWidget);
    }
    RecalcLayout();
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return nullptr;
    return m_pPanes[row][col];
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    auto isPane = [this](const CWnd* pWnd, int* pR, int* pC) {
        for (int r = 0; r < m_nRows; ++r) {
            for (int c = 0; c < m_nCols; ++c) {
                if (pWnd != nullptr && m_pPanes[r][c] == pWnd) {
                    if (pR != nullptr)
                        *pR = r;
                    if (pC != nullptr)
                        *pC = c;
                    return true;
                }
            }
        }
        return false;
    };
    if (CFrameWnd* pFrame = GetParentFrame()) {
        CWnd* pView = pFrame->GetActiveView();
        if (isPane(pView, pRow, pCol))
            return pView;
    }
    if (QWidget* pFocus = QApplication::focusWidget()) {
        for (int r = 0; r < m_nRows; ++r) {
            for (int c = 0; c < m_nCols; ++c) {
                QWidget* pWidget = WindowBridge::Widget(m_pPanes[r][c]);
                if (pWidget != nullptr && (pWidget == pFocus || pWidget->isAncestorOf(pFocus))) {
                    isPane(m_pPanes[r][c], pRow, pCol);
                    return m_pPanes[r][c];
                }
            }
        }
    }
    return nullptr;
}

void CSplitterWnd::ActivateNext(BOOL bPrev)
{
    std::vector<CWnd*> panes;
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            if (m_pPanes[r][c] != nullptr)
                panes.push_back(m_pPanes[r][c]);
        }
    }
    if (panes.empty())
        return;
    CWnd* pActive = GetActivePane();
    const auto it = std::find(panes.begin(), panes.end(), pActive);
    std::size_t next = 0;
    if (it != panes.end()) {
        const std::size_t i = static_cast<std::size_t>(it - panes.begin());
        next = bPrev ? (i + panes.size() - 1) % panes.size() : (i + 1) % panes.size();
    }
    CWnd* pNext = panes[next];
    // The frame learns of the change at once, whether or not its window is active and
    // so sees the focus move.
    if (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr && pNext->IsKindOf(RUNTIME_CLASS(CView)))
        pFrame->SetActiveView(static_cast<CView*>(pNext));
    if (QWidget* pWidget = WindowBridge::Widget(pNext))
        pWidget->setFocus(bPrev ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = 0;
    cxMin = 0;
    if (col < 0 || col >= m_nCols)
        return;
    cxMin = m_cxMin[col];
    cxCur = m_cxIdeal[col];
    // A column keeps the width it was given or the bar was moved to, whatever room the
    // window has for it now; the last one has what is left, once laid out.
    int nLast = -1;
    for (int c = 0; c < m_nCols; ++c) {
        if (m_pPanes[0][c] != nullptr)
            nLast = c;
    }
    QSplitter* pSplitter = SplitterOf(this);
    QWidget* pPane = WindowBridge::Widget(m_pPanes[0][col]);
    if (col == nLast && pSplitter != nullptr && pPane != nullptr && pSplitter->isVisible()) {
        const int index = pSplitter->indexOf(pPane);
        const QList<int> sizes = pSplitter->sizes();
        if (index >= 0 && index < sizes.size() && sizes[index] != m_cxShown[col])
            cxCur = AfxPixelsToDevice(sizes[index]);
    }
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    if (col < 0 || col >= m_nCols)
        return;
    m_cxIdeal[col] = std::max(0, cxIdeal);
    m_cxMin[col] = std::max(0, cxMin);
}

void CSplitterWnd::RecalcLayout()
{
    QSplitter* pSplitter = SplitterOf(this);
    if (pSplitter == nullptr)
        return;
    pSplitter->setHandleWidth(std::max(m_cxSplitterGap, m_cxSplitter));
    pSplitter->setContentsMargins(m_cxBorder, m_cyBorder, m_cxBorder, m_cyBorder);

    QList<int> sizes;
    int nLast = -1;
    for (int col = 0; col < m_nCols; ++col) {
        if (m_pPanes[0][col] != nullptr)
            nLast = col;
    }
    for (int col = 0; col < m_nCols; ++col) {
        QWidget* pPane = WindowBridge::Widget(m_pPanes[0][col]);
        const int index = pPane != nullptr ? pSplitter->indexOf(pPane) : -1;
        if (index < 0)
            continue;
        pSplitter->setStretchFactor(index, col == nLast ? 1 : 0);
        m_cxShown[col] = AfxDeviceToPixels(m_cxIdeal[col]);
        sizes.append(col == nLast ? std::max(1, m_cxShown[col]) : m_cxShown[col]);
    }
    pSplitter->setSizes(sizes);
}
