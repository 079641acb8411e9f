/*
 * Orders building rows for the served-stock list. CompareBuildRows chains Sign for numbers and
 * CompareTextLatin for texts, and the first non-zero result decides.
 */
#include "BuildCompare.h"

#include <algorithm>

namespace {

char16_t FoldLatin(char16_t c) {
    // Only a–z are raised to upper case; Cyrillic and every other character keeps its code.
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

template <class T> int Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

// Compares UTF-16 code units, so a character outside the BMP is compared as its surrogate pair.
// Example: "abc" against "ABD" gives −1 because 'C' < 'D'. When one text is a prefix of the other,
// the shorter one comes first.
int CompareTextLatin(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = FoldLatin(pa[i]);
        const char16_t cb = FoldLatin(pb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return Sign(a.size(), b.size());
}

int CompareBuildRows(const TBuildRec& a, const TBuildRec& b) {
    if (int c = Sign(a.ALevel, b.ALevel))
        return c;
    if (int c = CompareTextLatin(a.AAddrTown, b.AAddrTown))
        return c;
    if (int c = CompareTextLatin(a.AAddrStrNm, b.AAddrStrNm))
        return c;
    if (int c = Sign(a.AAddrOrd, b.AAddrOrd))
        return c;
    return CompareTextLatin(a.AAddrBuild, b.AAddrBuild);
}
