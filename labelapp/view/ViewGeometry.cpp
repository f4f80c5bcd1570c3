/*
 * Splits the free space around a zoomed page, for each axis on its own.
 */
#include "labelapp/view/ViewGeometry.h"

namespace
{

int MarginFor(int page, int client)
{
    // Page 400 in client 500 gives 60; from page 480 up it stays 20.
    return page < client - CViewGeometry::kPageMargin ? (client - page + CViewGeometry::kPageMargin) / 2
                                                      : CViewGeometry::kPageMargin;
}

} // namespace

void CViewGeometry::FitMargins(CSize page, CSize client)
{
    m_nMarginX = MarginFor(page.cx, client.cx);
    m_nMarginY = MarginFor(page.cy, client.cy);
}
