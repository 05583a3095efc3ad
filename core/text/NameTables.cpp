/*
 * Holds display names in fixed-width tables that start in English and are overwritten in place
 * from LanguageList. Each table has its own base text id, and one template fills them all.
 */
#include "core/text/NameTables.h"

#include "core/text/LanguageList.h"
#include "platform/base/TextCodec.h"

char AreaKindNames[AreaKindCount][16] = {"Point",   "Line",   "Rectangle", "Square",
                                         "Ellipse", "Circle", "Polygon",   "Full Frame"};
char MonthNames[MonthCount][4] = {"Jan", "Feb", "Mar", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
char FilterNames[FilterCount][32] = {"None",
                                     "Average 3x3 Filter",
                                     "Average 5x5 Filter",
                                     "Median 3x3 Filter",
                                     "Median 5x5 Filter",
                                     "Erode 3x3 Filter",
                                     "Diletation 3x3 Filter",
                                     "Sharp Filter",
                                     "User 1 Filter",
                                     "User 2 Filter",
                                     "User 3 Filter"};

namespace {

// Rows and Width are deduced from the array itself, so the loop bound and the cut length follow a
// change to a table's size.
template <int Rows, int Width>
void Fill(char (&table)[Rows][Width], int firstId, int languageIndex)
{
    for (int i = 0; i < Rows; ++i) {
        // Ids step by 10 per row: row 7 of the area kinds reads 201089.
        const char* text = LanguageList.GetText(firstId + 10 * i, languageIndex);
        if (text) WriteTextField(table[i], Width, text);
    }
}

}  // namespace

void ApplyLanguageToNameTables(int languageIndex)
{
    Fill(AreaKindNames, 201019, languageIndex);
    Fill(MonthNames, 202019, languageIndex);
    Fill(FilterNames, 203019, languageIndex);
}
