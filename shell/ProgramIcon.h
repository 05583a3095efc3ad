#pragma once
// The program's own icon, drawn here: a dark tile holding a hot spot in the
// colours of the iron palette, ringed like a lens, whose tail makes it a Q.
#include <QIcon>
#include <QImage>

// The icon drawn for one edge length in pixels (ARGB, transparent outside
// the tile).
QImage DrawProgramIcon(int size);

// The icon with a picture drawn for each size a desktop asks for; needs the
// application object.
QIcon ProgramIcon();
