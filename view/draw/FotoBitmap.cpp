#include "view/draw/FotoBitmap.h"

#include "core/records/Foto.h"

bool CopyFotoToBitmap(const VFoto& foto, TBitmap* bitmap)
{
    if (!bitmap) return false;
    bitmap->SetSize(foto.Width, foto.Height);
    // A picture too large for memory leaves the bitmap short.
    if (foto.Width > 0 && foto.Height > 0 && (bitmap->Width() != foto.Width || bitmap->Height() != foto.Height))
        return false;
    // GetPixel already gives the scan-line form 0x00RRGGBB.
    for (int y = 0; y < bitmap->Height(); ++y) {
        std::uint32_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < bitmap->Width(); ++x) row[x] = foto.GetPixel(x, y);
    }
    return true;
}
