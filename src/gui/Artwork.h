// The program's own pictures, drawn at start-up: the six toolbar images, the
// logon picture and the window icons. Drawn rather than loaded, so that they
// stay sharp at every size the display asks for.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace quillet {

// The toolbar images, in toolbar order.
enum class ToolImage { CreateDefine, Copy, SelectAll, Save, Options, Close };

// A 16 x 16 toolbar image (with 32 x 32 and 48 x 48 versions for dense
// displays).
QIcon ToolIcon(ToolImage image);

// The 64 x 64 picture beside the logon fields, transparent around the shape.
QPixmap LogonPicture();

// The icon of the main window and the program.
QIcon ApplicationIcon();

// The same icon drawn at size x size, transparent around the shape: the
// icon files an installation gives the desktop are made of it at build time.
QPixmap ApplicationIconPicture(int size);

// The logon dialog's own window icon.
QIcon LogonIcon();

}  // namespace quillet
