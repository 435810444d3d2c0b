// Inside the platform only: the shell's system image lists and its type cache, with the
// counters that tests read.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include "platform/afx/imagelist_data.h"

namespace shell {

// The two system image lists (16 and 32 pixels), alive for the whole program. Every index
// that the shell hands out is valid in both.
ImageListData* SystemImageList(bool bSmall);

// Fixed indexes of the built-in images.
constexpr int kFileIcon = 0;
constexpr int kFolderIcon = 1;

// The index of the first of the names that the icon theme has, added to both lists on
// first use; kFileIcon when the theme has none of them.
int IconIndexForTheme(const QStringList& iconNames);

// Tests: the lists made again from nothing (for the icon theme and the search paths now
// in force) at the given pixels per point (0: the screens'), and the types forgotten.
// Only while no view holds an index.
void ResetImageListsForTest(qreal ratio = 0);
void ResetTypeCacheForTest();

// Whether the desktop knows a program that opens the address (a local file or a web
// address); false when it has none.
bool DesktopHasProgramFor(const QUrl& url);

// Where opened URLs go instead of the desktop, for tests: the opener answers whether a
// program took the address. Empty restores the desktop.
void SetUrlOpenerForTest(std::function<bool(const QUrl&)> opener);

// How many times the MIME database has been asked for a type since the start.
int TypeLookupCount();

}  // namespace shell
