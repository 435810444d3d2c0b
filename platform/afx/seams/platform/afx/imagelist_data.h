// Inside the platform only: what an image-list handle (HIMAGELIST) points at.
#pragma once

#include <QPixmap>

#include <vector>

class CImageList;

struct ImageListData {
    int cx = 0;
    int cy = 0;
    std::vector<QPixmap> images;

    int Count() const { return static_cast<int>(images.size()); }
    // The image at nImage, or null when the list has no such image.
    const QPixmap* Image(int nImage) const
    {
        return nImage >= 0 && nImage < Count() ? &images[static_cast<std::size_t>(nImage)] : nullptr;
    }

    // A new list that owns one image, for its caller to delete; null for a null image or
    // without memory.
    static CImageList* NewList(const QPixmap& image);
};
