/*
 * Gives a SQLite connection a Vietnamese sort order and a LIKE that folds Unicode case, both built
 * on ICU. installSqliteText registers the callbacks on one handle, and SQLite then calls them
 * while it runs queries. For LIKE, the pattern is folded and compiled into tokens, the text is
 * folded the same way into code points, and the two are matched. SQLite may keep a compiled
 * pattern between calls, which spares compiling a constant pattern again for each row.
 */
#include "shared/db/SqliteText.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utf8.h>
#include <vector>

namespace db {

namespace {

int collateVietnamese(void *arg, int na, const void *a, int nb, const void *b)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(static_cast<UCollator *>(arg), static_cast<const char *>(a), na,
                                                static_cast<const char *>(b), nb, &status);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

void closeCollator(void *arg)
{
    ucol_close(static_cast<UCollator *>(arg));
}

// Pattern tokens: a code point, or one of the two wildcards.
constexpr UChar32 kAnyRun = -1; // %
// Both wildcards are negative, so no code point, not even an escaped % or _, can equal one.
constexpr UChar32 kAnyOne = -2; // _

// Simple case folding maps one code point to one, so _ counts characters and not bytes. Malformed
// UTF-8 becomes U+FFFD instead of stopping the scan.
void foldUtf8(const unsigned char *s, int n, std::vector<UChar32> &out)
{
    out.clear();
    out.reserve(size_t(n));
    int i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b >= 'A' && b <= 'Z' ? UChar32(b + 32) : UChar32(b));
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, n, c);
        out.push_back(c < 0 ? 0xFFFD : u_foldCase(c, U_FOLD_CASE_DEFAULT));
    }
}

struct LikePattern {
    std::vector<UChar32> tokens;
    // -3 means no escape character; it differs from every code point and from both wildcards.
    UChar32 escape = -3;
    bool endsInEscape = false;
};

void compilePattern(const unsigned char *p, int n, UChar32 escape, LikePattern &out)
{
    std::vector<UChar32> folded;
    foldUtf8(p, n, folded);
    out.tokens.clear();
    out.escape = escape;
    out.endsInEscape = false;
    // The pattern is already folded here, so the escape must be folded too: ESCAPE 'X' would
    // otherwise never be found as x.
    const UChar32 foldedEscape = escape >= 0 ? u_foldCase(escape, U_FOLD_CASE_DEFAULT) : escape;
    for (size_t i = 0; i < folded.size(); ++i) {
        const UChar32 c = folded[i];
        if (escape >= 0 && c == foldedEscape) {
            if (i + 1 == folded.size()) {
                out.endsInEscape = true;
                return;
            }
            // The escaped character goes in as a plain code point: with escape \, the pattern 10\%
            // becomes 1, 0 and a literal percent sign.
            out.tokens.push_back(folded[++i]);
        } else if (c == '%') {
            // Neighbouring runs collapse, so a%%b compiles like a%b.
            if (out.tokens.empty() || out.tokens.back() != kAnyRun)
                out.tokens.push_back(kAnyRun);
        } else if (c == '_') {
            out.tokens.push_back(kAnyOne);
        } else {
            out.tokens.push_back(c);
        }
    }
}

// Greedy match with one back-track point: enough for % and _.
bool matches(const LikePattern &pattern, const std::vector<UChar32> &text)
{
    if (pattern.endsInEscape)
        return false;
    const std::vector<UChar32> &p = pattern.tokens;
    size_t i = 0, j = 0;
    // starP is the token after the last %, starJ the text position where that % stops. For %ab on
    // "aab", the first a matches but b fails on the second a; the % then takes one character, and
    // matching resumes at position 1 and succeeds.
    size_t starP = size_t(-1), starJ = 0;
    while (j < text.size()) {
        if (i < p.size()) {
            const UChar32 t = p[i];
            if (t == kAnyRun) {
                starP = ++i;
                starJ = j;
                continue;
            }
            if (t == kAnyOne || t == text[j]) {
                ++i;
                ++j;
                continue;
            }
        }
        if (starP == size_t(-1))
            return false;
        i = starP;
        j = ++starJ;
    }
    // The text is used up, so only a trailing % can still match, as it accepts nothing at all.
    while (i < p.size() && p[i] == kAnyRun)
        ++i;
    return i == p.size();
}

void deletePattern(void *p)
{
    delete static_cast<LikePattern *>(p);
}

// like(pattern, text [, escape]), which SQLite calls for "text LIKE pattern".
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    UChar32 escape = -3;
    if (argc == 3) {
        const auto *e = sqlite3_value_text(argv[2]);
        const int ne = sqlite3_value_bytes(argv[2]);
        int k = 0;
        UChar32 c = -1;
        if (e && ne > 0)
            U8_NEXT(e, k, ne, c);
        // k stops after the first code point, so k != ne means that more than one was given.
        if (c < 0 || k != ne)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        escape = c;
    }
    auto *pattern = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    bool fresh = false;
    // The kept pattern belongs to argument 0, but its tokens also depend on the escape, which may
    // differ from row to row.
    if (!pattern || pattern->escape != escape) {
        pattern = new LikePattern;
        const unsigned char *p = sqlite3_value_text(argv[0]);
        compilePattern(p, sqlite3_value_bytes(argv[0]), escape, *pattern);
        fresh = true;
    }
    thread_local std::vector<UChar32> text;
    const unsigned char *s = sqlite3_value_text(argv[1]);
    foldUtf8(s, sqlite3_value_bytes(argv[1]), text);
    sqlite3_result_int(ctx, matches(*pattern, text) ? 1 : 0);
    if (fresh)
        sqlite3_set_auxdata(ctx, 0, pattern, deletePattern); // may free it at once
}

} // namespace

void installSqliteText(void *sqliteHandle)
{
    auto *h = static_cast<sqlite3 *>(sqliteHandle);
    UErrorCode status = U_ZERO_ERROR;
    UCollator *coll = ucol_open("vi", &status);
    if (U_SUCCESS(status)) {
        // Letters and their tones stay apart; upper and lower case do not,
        // as the texts compare in the schema.
        ucol_setStrength(coll, UCOL_SECONDARY);
        // SQLite now holds the collator and releases it through closeCollator, so it must not be
        // closed here.
        sqlite3_create_collation_v2(h, kSqliteVietnamese, SQLITE_UTF8, coll, collateVietnamese, closeCollator);
    } else if (coll) {
        ucol_close(coll);
    }
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // SQLite passes ESCAPE as a third argument, so each form needs its own registration.
    sqlite3_create_function(h, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(h, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
}

} // namespace db
