#pragma once
#include <QString>

// Texts whose wording follows the report language.

// The two texts joined by "/ "; one alone when the other is empty.
QString NoiVNEN(const QString &first, const QString &second);
