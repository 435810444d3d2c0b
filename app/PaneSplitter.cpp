/*
 * Gives the framework's splitter fixed bar, gap and border measures, set before any pane is
 * created.
 */
#include "app/PaneSplitter.h"

BEGIN_MESSAGE_MAP(CPaneSplitter, CSplitterWnd)
END_MESSAGE_MAP()

CPaneSplitter::CPaneSplitter()
{
    m_cxSplitter = 4;
    m_cySplitter = 4;
    m_cxBorderShare = 0;
    m_cyBorderShare = 0;
    m_cxSplitterGap = 4;
    m_cySplitterGap = 4;
    m_cxBorder = 1;
    m_cyBorder = 1;
}

CPaneSplitter::~CPaneSplitter() = default;
