#pragma once
// The image list shared by the structure window and the group editor's
// toolbar.  The pictures are drawn here; the indexes are the ones the two
// windows use.

#include <QIcon>

inline constexpr int kImageRes = 1;
inline constexpr int kImageGroup = 28;
inline constexpr int kImageDelete = 36;
inline constexpr int kImageAdd = 37;
inline constexpr int kImageRename = 38;

// The picture at the index of NormalTreeImages; a null icon for an index the
// list does not hold.
QIcon NormalTreeImage(int index);
