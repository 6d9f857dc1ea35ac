#pragma once
#include <QString>

// Every path part built from data (a company name, a record id, a user's file name) goes through
// here: an empty part, ".", "..", a separator ("/" or "\") or a control character is refused.
bool isSafePathPart(const QString& part);
// Returns `part` unchanged or throws ZError naming it.
const QString& checkedPathPart(const QString& part);

// Folder texts end with "/": appends one when missing (an empty text stays empty).
QString withTrailingSlash(const QString& folder);
