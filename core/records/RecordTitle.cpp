// The display title of a record.
#include "core/records/RecordInfo.h"
#include "core/text/NumberFormat.h"

std::string VRecordInfo::GetTitle() const { return Name.Text() + " [" + DateTimeToText(DateTime, 0) + "]"; }
