#pragma once
// Between the RTF model and the rich-text editor's document.
#include <QTextFormat>

#include "view/Rtf.h"

class QTextDocument;

// The character set of a run's font, kept on its character format so that
// a document's font table survives editing.
constexpr int RtfCharsetProperty = QTextFormat::UserProperty + 1;

// Indents: twips in RTF, pixels at 96 DPI in the editor (15 twips a pixel).
constexpr int TwipsPerPixel = 15;

// Replaces the document's content; the document is left unmodified.
void LoadRtfDocument(QTextDocument& target, const RtfDocument& source);
RtfDocument SaveRtfDocument(const QTextDocument& source);
