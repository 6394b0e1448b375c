#include "oracle_translator.h"
#include "db/error.h"
#include "sql_lexer.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace db::sql {

namespace {

constexpr int kInvalidStatement = 900;
constexpr int kConcatArguments = 100;   // below SQLite's limit of 127 arguments
// A decode repeats its first argument for each further search value; nested
// there, the text doubles with each level. Past this much the statement is
// refused instead of growing without end.
constexpr qsizetype kMaxRepeatedDecodeText = 4 * 1024 * 1024;
// PostgreSQL's protocol numbers a statement's parameters in 16 bits.
constexpr qsizetype kMaxServerParameters = 65535;

[[noreturn]] void unsupported(const QString &what, const QString &sql)
{
    // A statement that names a password is never echoed.
    if (sql.contains(u"identified"_s, Qt::CaseInsensitive))
        throw Error(u"ORA-00900: invalid SQL statement: %1"_s.arg(what), kInvalidStatement);
    QString shown = sql.simplified();
    if (shown.size() > 120)
        shown = shown.left(117) + u"..."_s;
    throw Error(u"ORA-00900: invalid SQL statement: %1 in \"%2\""_s.arg(what, shown), kInvalidStatement);
}

// Words that never name a column, a function or an alias.
bool isKeyword(const QString &word)
{
    static const QSet<QString> keywords{
        u"select"_s, u"from"_s, u"where"_s, u"and"_s, u"or"_s, u"not"_s, u"in"_s, u"is"_s,
        u"null"_s, u"like"_s, u"between"_s, u"case"_s, u"when"_s, u"then"_s, u"else"_s,
        u"end"_s, u"as"_s, u"on"_s, u"join"_s, u"distinct"_s, u"all"_s, u"group"_s,
        u"order"_s, u"by"_s, u"having"_s, u"union"_s, u"intersect"_s, u"except"_s,
        u"minus"_s, u"exists"_s, u"asc"_s, u"desc"_s, u"nulls"_s, u"over"_s,
        u"partition"_s, u"limit"_s, u"offset"_s, u"inner"_s, u"left"_s, u"right"_s,
        u"outer"_s, u"cross"_s, u"natural"_s, u"using"_s, u"into"_s, u"values"_s,
        u"set"_s, u"update"_s, u"delete"_s, u"insert"_s, u"escape"_s, u"collate"_s,
        u"unique"_s, u"with"_s, u"full"_s, u"glob"_s, u"regexp"_s, u"match"_s};
    return keywords.contains(word.toLower());
}

struct Tok : Token {
    QString before;   // text emitted before the token
    QString after;    // text emitted after it
    QString original; // the token as written
};

// A quoted name that Oracle would also store for the unquoted spelling.
bool isUpperCaseName(const QString &quoted)
{
    static const QRegularExpression name(u"^\"[A-Z_][A-Z0-9_$#]*\"$"_s);
    return name.match(quoted).hasMatch();
}

// Oracle functions whose PostgreSQL versions differ: the layer's own in schema "ora".
bool isOraFunction(const QString &word)
{
    static const QSet<QString> functions{u"to_char"_s, u"to_number"_s, u"to_date"_s, u"trunc"_s, u"substr"_s,
                                         u"instr"_s, u"length"_s, u"trim"_s, u"ltrim"_s, u"rtrim"_s,
                                         u"add_months"_s, u"last_day"_s, u"lpad"_s, u"rpad"_s, u"replace"_s,
                                         u"greatest"_s, u"least"_s, u"mod"_s};
    return functions.contains(word.toLower());
}

// Rewrites one statement (no PL/SQL) in place on its tokens.
class StatementRewriter {
public:
    StatementRewriter(const std::vector<Token> &tokens, const QString &sql, QStringList &keepCase, bool headings,
                      const Target &target, QStringList *parameters)
        : m_sql(sql), m_keepCase(keepCase), m_headings(headings), m_target(target), m_parameters(parameters)
    {
        for (const Token &t : tokens) {
            m_toks.push_back(Tok{t, {}, {}, t.text});
            if (!t.isTrivia())
                m_sig.push_back(int(m_toks.size()) - 1);
        }
        matchBrackets();
    }

    QString run()
    {
        collectQuotedNames();
        rewriteNames();
        if (postgres())
            aliasSubqueries();
        rewriteConcatenation();
        rewriteDivision();
        if (postgres()) {
            numberParameters();
            rewriteDecode();   // last: its arguments carry the rewrites above
        } else {
            addNullOrdering();   // PostgreSQL orders NULLs as Oracle does
        }
        if (m_headings)   // last: the alias goes outside every wrapper
            addHeadings();
        if (postgres())   // last: it moves whole expressions into calls
            rewriteSessionListChange();
        QString out;
        for (const Tok &t : m_toks)
            out += t.before + t.text + t.after;
        return out;
    }

private:
    bool postgres() const { return m_target.dialect == Dialect::Postgres; }
    bool isSchema(const QString &name) const { return m_target.schemas.contains(name, Qt::CaseInsensitive); }
    int count() const { return int(m_sig.size()); }
    Tok &at(int p) { return m_toks[m_sig[p]]; }
    bool has(int p) const { return p >= 0 && p < count(); }
    bool isWord(int p, QStringView w) { return has(p) && at(p).isWord(w); }
    bool isOp(int p, QStringView op) { return has(p) && at(p).kind == TokenKind::Op && at(p).original == op; }

    void matchBrackets()
    {
        m_match.assign(m_sig.size(), -1);
        std::vector<int> parens, cases;
        for (int p = 0; p < count(); ++p) {
            if (isOp(p, u"(")) {
                parens.push_back(p);
            } else if (isOp(p, u")")) {
                if (parens.empty())
                    unsupported(u"unbalanced parenthesis"_s, m_sql);
                m_match[p] = parens.back();
                m_match[parens.back()] = p;
                parens.pop_back();
            } else if (isWord(p, u"case")) {
                cases.push_back(p);
            } else if (isWord(p, u"end") && !cases.empty()) {
                m_match[p] = cases.back();
                m_match[cases.back()] = p;
                cases.pop_back();
            }
        }
        if (!parens.empty())
            unsupported(u"unbalanced parenthesis"_s, m_sql);
    }

    // NUMBER or VARCHAR2 as the type of a CAST (not an alias of that name).
    bool isCastType(int p)
    {
        if (!(isWord(p, u"number") || isWord(p, u"varchar2") || isWord(p, u"nvarchar2")))
            return false;
        for (int i = p - 1; i >= 0; --i) {
            if (isOp(i, u")") && m_match[i] >= 0)
                i = m_match[i];
            else if (isOp(i, u"("))
                return isWord(i - 1, u"cast");
        }
        return false;
    }

    bool isNameLike(int p)
    {
        if (!has(p))
            return false;
        const Tok &t = at(p);
        return t.kind == TokenKind::QuotedIdent || (t.kind == TokenKind::Ident && !isKeyword(t.original));
    }

    // Last position of the operand that starts at p (unary signs included).
    int operandEnd(int p)
    {
        while (isOp(p, u"-") || isOp(p, u"+"))
            ++p;
        if (!has(p))
            unsupported(u"missing operand"_s, m_sql);
        if (isOp(p, u"(") || isWord(p, u"case"))
            return m_match[p] < 0 ? p : m_match[p];
        const Tok &t = at(p);
        if (t.kind == TokenKind::String || t.kind == TokenKind::Number || t.kind == TokenKind::Param)
            return p;
        int end = p;
        while (isOp(end + 1, u".") && (isNameLike(end + 2) || isOp(end + 2, u"*")))
            end += 2;
        if (isOp(end + 1, u"("))
            end = m_match[end + 1];
        if (isWord(end + 1, u"over")) {
            if (isOp(end + 2, u"("))
                end = m_match[end + 2];
            else   // a named window, when one follows
                end = has(end + 2) ? end + 2 : end + 1;
        }
        return end;
    }

    // First position of the operand that ends at p.
    int operandStart(int p)
    {
        if (isWord(p, u"end") && m_match[p] >= 0)
            return m_match[p];
        int start = p;
        if (isOp(p, u")")) {
            start = m_match[p];
            if (isWord(start - 1, u"over") && isOp(start - 2, u")"))
                return operandStart(start - 2);
            if (!isNameLike(start - 1))
                return start;
            --start;
        } else if (!(isNameLike(p) || isOp(p, u"*"))) {
            return p;   // literal or parameter
        }
        while (isOp(start - 1, u".") && isNameLike(start - 2))
            start -= 2;
        return start;
    }

    // Operand of "/" or "||" including the concatenations bound to it.
    int concatenatedOperandEnd(int p)
    {
        int end = operandEnd(p);
        while (isOp(end + 1, u"||"))
            end = operandEnd(end + 2);
        return end;
    }

    void wrap(int first, int last, const QString &function)
    {
        wrap(first, last, function + u'(', u")"_s);
    }

    void wrap(int first, int last, const QString &prefix, const QString &suffix)
    {
        at(first).before.prepend(prefix);
        at(last).after.append(suffix);
    }

    void blank(int first, int last)
    {
        for (int i = m_sig[first] + 1; i <= m_sig[last]; ++i) {
            m_toks[i].text.clear();
            m_toks[i].before.clear();
            m_toks[i].after.clear();
        }
    }

    void collectQuotedNames()
    {
        for (int p = 0; p < count(); ++p) {
            if (at(p).kind != TokenKind::QuotedIdent)
                continue;
            QString name = at(p).original.mid(1, at(p).original.size() - 2);
            name.replace(u"\"\""_s, u"\""_s);
            if (!m_keepCase.contains(name))
                m_keepCase.append(name);
        }
    }

    // Oracle names an unaliased expression column after its text, upper case.
    void addHeadings()
    {
        for (int p = 0; p < count(); ++p) {
            if (!isWord(p, u"select"))
                continue;
            int q = p + 1;
            while (isWord(q, u"distinct") || isWord(q, u"all") || isWord(q, u"unique"))
                ++q;
            int itemStart = q;
            int depth = 0;
            for (; has(q); ++q) {
                if (isOp(q, u"("))
                    ++depth;
                else if (isOp(q, u")") && depth > 0)
                    --depth;
                else if (depth == 0 && (isOp(q, u",") || isSelectListEnd(q))) {
                    headItem(itemStart, q - 1);
                    if (!isOp(q, u","))
                        break;
                    itemStart = q + 1;
                }
            }
            if (!has(q))
                headItem(itemStart, q - 1);
        }
    }

    bool isSelectListEnd(int q)
    {
        static const QStringList ends{u"from"_s, u"into"_s, u"where"_s, u"group"_s, u"order"_s,
                                      u"union"_s, u"intersect"_s, u"except"_s, u"minus"_s, u"having"_s};
        if (isOp(q, u")") || isOp(q, u";"))
            return true;
        return at(q).kind == TokenKind::Ident && ends.contains(at(q).original.toLower());
    }

    void headItem(int first, int last)
    {
        if (last <= first)
            return;   // one token: a column, a literal, a parameter or "*"
        if (isOp(last, u"*"))
            return;
        bool plainColumn = true;
        for (int p = first; p <= last; ++p)
            plainColumn = plainColumn && ((p - first) % 2 == 0 ? isNameLike(p) : isOp(p, u"."));
        if (plainColumn)
            return;
        const Tok &l = at(last);
        const bool lastIsName = l.kind == TokenKind::QuotedIdent
                                || (l.kind == TokenKind::Ident && !isKeyword(l.original));
        if (lastIsName) {
            const Tok &prev = at(last - 1);
            const bool aliased = isWord(last - 1, u"as") || isWord(last - 1, u"end") || isWord(last - 1, u"null")
                                 || isOp(last - 1, u")")
                                 || prev.kind == TokenKind::QuotedIdent || prev.kind == TokenKind::String
                                 || prev.kind == TokenKind::Number || prev.kind == TokenKind::Param
                                 || (prev.kind == TokenKind::Ident && !isKeyword(prev.original));
            if (aliased)
                return;
        }
        // The text upper case, blanks kept only where two words would merge.
        auto wordLike = [this](int p) { return at(p).kind != TokenKind::Op; };
        QString heading;
        for (int p = first; p <= last; ++p) {
            if (p > first && wordLike(p - 1) && wordLike(p) && m_sig[p] > m_sig[p - 1] + 1)
                heading += u' ';
            heading += at(p).kind == TokenKind::String ? at(p).original : at(p).original.toUpper();
        }
        if (!m_keepCase.contains(heading))
            m_keepCase.append(heading);
        QString quoted = heading;
        quoted.replace(u"\""_s, u"\"\""_s);
        at(last).after += u" \""_s + quoted + u'"';
    }

    void rewriteNames()
    {
        for (int p = 0; p < count(); ++p) {
            Tok &t = at(p);
            const bool afterDot = isOp(p - 1, u".");
            if (postgres() && t.kind == TokenKind::QuotedIdent && isUpperCaseName(t.original)) {
                // Oracle keeps unquoted names in upper case, PostgreSQL in lower
                // case: "NOME" is the column nome on both.
                t.text = t.original.toLower();
            } else if (t.kind == TokenKind::String && t.original == u"''") {
                t.text = u"NULL"_s;   // Oracle has no empty string
            } else if (postgres() && afterDot && t.isWord(u"rowid") && !isOp(p + 1, u"(")) {
                t.text = u"ctid::text"_s;   // alias.ROWID
                if (isOp(p + 1, u",") || isWord(p + 1, u"from"))
                    t.after += u" \"ROWID\""_s;
            } else if (t.kind != TokenKind::Ident || afterDot) {
                continue;
            } else if (isSchema(t.original) && isOp(p + 1, u".") && isNameLike(p + 2)) {
                if (isOp(p + 3, u".") && isNameLike(p + 4)) {
                    // A package member: PostgreSQL has no packages, the member
                    // is a function of the schema named package__member.
                    const QString member = at(p + 2).original + u"__"_s + at(p + 4).original;
                    t.text = (t.original + (postgres() ? u"."_s : u"__"_s) + member).toLower();
                    blank(p, p + 4);
                    if (!isOp(p + 5, u"("))
                        at(p + 4).after += u"()"_s;
                    p += 4;
                } else {
                    if (!postgres()) {
                        t.text = (t.original + u"__"_s + at(p + 2).original).toLower();
                        blank(p, p + 2);
                    }
                    p += 2;
                }
            } else if ((t.isWord(u"sysdate") || t.isWord(u"user")) && !isOp(p + 1, u"(") && !isOp(p + 1, u".")) {
                if (postgres())   // Oracle's DATE has whole seconds; USER is the login, upper case
                    t.text = t.isWord(u"sysdate") ? u"LOCALTIMESTAMP(0)"_s : u"upper(session_user::text)"_s;
                else
                    t.text = t.isWord(u"sysdate") ? u"ora_sysdate()"_s : u"ora_user()"_s;
            } else if (postgres() && t.isWord(u"dual") && !isOp(p + 1, u".")) {
                t.text = isNameLike(p + 1) ? u"(SELECT 'X'::varchar AS dummy)"_s
                                           : u"(SELECT 'X'::varchar AS dummy) dual"_s;
            } else if (postgres() && t.isWord(u"rowid") && !isOp(p + 1, u"(") && !isOp(p + 1, u".")) {
                // A row's address: PostgreSQL's ctid as text, named ROWID in a select list.
                t.text = u"ctid::text"_s;
                if (isOp(p + 1, u",") || isWord(p + 1, u"from"))
                    t.after += u" \"ROWID\""_s;
            } else if (postgres() && isWord(p - 1, u"as") && isCastType(p)) {
                // Oracle's type names in CAST(x AS type)
                t.text = t.isWord(u"number") ? u"numeric"_s : u"varchar"_s;
            } else if (postgres() && isOp(p + 1, u"(") && t.isWord(u"nvl")) {
                t.text = u"coalesce"_s;
            } else if (postgres() && isOp(p + 1, u"(") && isOraFunction(t.original)) {
                t.text = u"ora."_s + t.original.toLower();
            } else if (t.isWord(u"minus")) {
                t.text = u"EXCEPT"_s;
            } else if (t.isWord(u"delete") && has(p + 1) && at(p + 1).kind != TokenKind::Op
                       && !isWord(p + 1, u"from")) {
                at(p + 1).before += u"FROM "_s;
            }
        }
    }

    // SQLite's "||" gives NULL when either side is NULL; Oracle reads NULL as ''.
    void rewriteConcatenation()
    {
        std::vector<bool> done(m_sig.size(), false);
        for (int p = 0; p < count(); ++p) {
            if (!isOp(p, u"||") || done[p])
                continue;
            if (p == 0)
                unsupported(u"missing operand of ||"_s, m_sql);
            const int first = operandStart(p - 1);
            int q = p;
            int last = p;
            int operands = 1;
            int nestings = 0;
            std::vector<std::pair<int, int>> ranges{{first, p - 1}};
            for (;;) {
                done[q] = true;
                // SQLite and PostgreSQL cap a function's arguments: a long
                // chain nests, ora_concat(ora_concat(a, ..., z), ...).
                if (operands++ == kConcatArguments) {
                    at(q).text = u"),"_s;
                    operands = 2;
                    ++nestings;
                } else {
                    at(q).text = u","_s;
                }
                last = operandEnd(q + 1);
                ranges.emplace_back(q + 1, last);
                if (!isOp(last + 1, u"||"))
                    break;
                q = last + 1;
            }
            // PostgreSQL writes numbers as 0.50, Oracle as .5: each operand
            // converts as Oracle's would (ora.cat, one per operand type).
            if (postgres())
                for (const auto &[from, to] : ranges)
                    if (from != to || at(from).kind != TokenKind::String)   // a text literal is text
                        wrap(from, to, u"ora.cat"_s);
            // concat() reads NULL as ''; Oracle's result is NULL only when empty.
            const QString function = postgres() ? u"concat("_s : u"ora_concat("_s;
            at(first).before.prepend((postgres() ? u"nullif("_s : QString()) + function.repeated(nestings + 1));
            at(last).after.append(postgres() ? u"), '')"_s : u")"_s);
        }
    }

    // Oracle division never truncates and fails on a zero divisor.
    void rewriteDivision()
    {
        for (int p = 0; p < count(); ++p) {
            if (!isOp(p, u"/"))
                continue;
            if (postgres())   // a numeric divisor: whole numbers divide without truncation
                wrap(p + 1, concatenatedOperandEnd(p + 1), u"("_s, u")::numeric"_s);
            else
                wrap(p + 1, concatenatedOperandEnd(p + 1), u"ora_divisor"_s);
        }
    }

    // PostgreSQL 15 wants a name for every subquery in FROM; Oracle does not.
    void aliasSubqueries()
    {
        static const QStringList fromEnds{u"where"_s, u"group"_s, u"order"_s, u"having"_s, u"union"_s,
                                          u"intersect"_s, u"except"_s, u"minus"_s, u"on"_s, u"using"_s,
                                          u"connect"_s, u"start"_s, u"select"_s};
        std::vector<bool> inFrom{false};
        int named = 0;
        for (int p = 0; p < count(); ++p) {
            if (isOp(p, u"(")) {
                const bool fromItem = inFrom.back()
                                      && (isWord(p - 1, u"from") || isWord(p - 1, u"join") || isOp(p - 1, u","));
                if (fromItem && isWord(p + 1, u"select")) {
                    const int close = m_match[p];
                    if (!isNameLike(close + 1) && !isWord(close + 1, u"as"))
                        at(close).after += u" ora_subquery_"_s + QString::number(++named) + u' ';
                }
                inFrom.push_back(false);
            } else if (isOp(p, u")")) {
                if (inFrom.size() > 1)
                    inFrom.pop_back();
            } else if (isWord(p, u"from") || isWord(p, u"join")) {
                inFrom.back() = true;
            } else if (at(p).kind == TokenKind::Ident && fromEnds.contains(at(p).original.toLower())) {
                inFrom.back() = false;
            }
        }
    }

    // decode(a, s1, r1, ..., d): a CASE that matches NULL with NULL, which also
    // leaves the parameters' types to their comparisons. Rewritten in place,
    // innermost first, on the decode's own tokens (its name, brackets and
    // commas): a nested decode is never copied again, so translation stays
    // linear. Only `a` is repeated, once per further search value.
    void rewriteDecode()
    {
        qsizetype repeated = 0;
        for (int p = count() - 2; p >= 0; --p) {
            if (!isWord(p, u"decode") || !isOp(p + 1, u"(") || isOp(p - 1, u"."))
                continue;
            const int close = m_match[p + 1];
            std::vector<int> commas;
            for (int q = p + 2; q < close; ++q) {
                if ((isOp(q, u"(") || isWord(q, u"case")) && m_match[q] > q)
                    q = m_match[q];
                else if (isOp(q, u",") && at(q).text == u",")
                    commas.push_back(q);
            }
            const std::size_t args = commas.size() + 1;
            if (args < 3)
                unsupported(u"decode with fewer than three arguments"_s, m_sql);
            // Blanks around the arguments go, as in a CASE written by hand.
            trimAfter(p + 1);
            for (int c : commas) {
                trimBefore(c);
                trimAfter(c);
            }
            trimBefore(close);
            const QString subject = text(m_sig[p + 1] + 1, m_sig[commas.front()]).trimmed();
            at(p).text = u"CASE"_s;
            at(p + 1).text = u" WHEN ("_s;
            at(commas.front()).text = u") IS NOT DISTINCT FROM ("_s;
            for (std::size_t k = 1; k < commas.size(); ++k) {
                if (k % 2 == 1) {
                    at(commas[k]).text = u") THEN "_s;
                } else if (k + 1 == commas.size() && args % 2 == 0) {
                    at(commas[k]).text = u" ELSE "_s;
                } else {
                    repeated += subject.size();
                    if (repeated > kMaxRepeatedDecodeText)
                        unsupported(u"decode nested too deeply in its first argument"_s, m_sql);
                    at(commas[k]).text = u" WHEN ("_s + subject + u") IS NOT DISTINCT FROM ("_s;
                }
            }
            at(close).text = u" END"_s;
        }
    }

    // The text of the tokens [from, to) as rewritten so far.
    QString text(int from, int to) const
    {
        QString out;
        for (int i = from; i < to; ++i)
            out += m_toks[i].before + m_toks[i].text + m_toks[i].after;
        return out;
    }

    void trimAfter(int p)
    {
        for (int i = m_sig[p] + 1; i < int(m_toks.size()) && m_toks[i].kind == TokenKind::Space; ++i)
            m_toks[i].text.clear();
    }

    void trimBefore(int p)
    {
        for (int i = m_sig[p] - 1; i >= 0 && m_toks[i].kind == TokenKind::Space; --i)
            m_toks[i].text.clear();
    }

    // Session lists are views over a session setting on PostgreSQL (see
    // db/server.h), which a read-only session can change: an INSERT becomes a
    // call of LIST__insert per row, with the values as named arguments (so a
    // bound value takes its column's type); a DELETE hands the rows its
    // condition leaves to ora.session_list_keep. Both return one row per row
    // changed, so the statement's count is the INSERT's or the DELETE's.
    void rewriteSessionListChange()
    {
        const bool insert = isWord(0, u"insert") && isWord(1, u"into");
        const bool remove = isWord(0, u"delete");
        if (!insert && !remove && !isWord(0, u"update"))
            return;
        const int name = insert || isWord(1, u"from") ? 2 : 1;
        if (!(isNameLike(name) && isOp(name + 1, u".") && isNameLike(name + 2)))
            return;
        const QString list = (at(name).original + u'.' + at(name + 2).original).toLower();
        if (!m_target.sessionObjects.contains(list, Qt::CaseInsensitive))
            return;
        if (insert)
            rewriteListInsert(list, name + 3);
        else if (remove)
            rewriteListDelete(list, name + 3);
        else
            unsupported(u"UPDATE of the session list %1"_s.arg(list), m_sql);
    }

    void rewriteListInsert(const QString &list, int p)
    {
        if (!isOp(p, u"("))
            unsupported(u"INSERT into the session list %1 without its column names"_s.arg(list), m_sql);
        QStringList columns;
        for (int c = p + 1; c < m_match[p]; c += 2) {
            if (!isNameLike(c) || !(isOp(c + 1, u",") || c + 1 == m_match[p]))
                unsupported(u"column list of the session list %1"_s.arg(list), m_sql);
            columns << at(c).text;
        }
        const int values = m_match[p] + 1;
        if (!isWord(values, u"values"))
            unsupported(u"INSERT into the session list %1 without VALUES"_s.arg(list), m_sql);
        at(0).text.clear();
        blank(0, values);
        for (int row = values + 1;;) {
            if (!isOp(row, u"("))
                unsupported(u"VALUES of the session list %1"_s.arg(list), m_sql);
            const int close = m_match[row];
            at(row).before.prepend((row == values + 1 ? u"SELECT "_s : u" UNION ALL SELECT "_s) + list + u"__insert"_s);
            qsizetype column = 0;
            for (int q = row + 1, start = row + 1; q <= close; ++q) {
                if (q < close && !isOp(q, u",")) {
                    if ((isOp(q, u"(") || isWord(q, u"case")) && m_match[q] >= 0)
                        q = m_match[q];
                    continue;
                }
                if (column == columns.size() || q == start)
                    unsupported(u"VALUES of the session list %1"_s.arg(list), m_sql);
                at(start).before.prepend(columns[column++] + u" => "_s);
                start = q + 1;
            }
            if (column != columns.size())
                unsupported(u"VALUES of the session list %1"_s.arg(list), m_sql);
            if (!has(close + 1))
                return;
            if (!isOp(close + 1, u","))
                unsupported(u"VALUES of the session list %1"_s.arg(list), m_sql);
            at(close + 1).text.clear();
            row = close + 2;
        }
    }

    void rewriteListDelete(const QString &list, int p)
    {
        QString row = list.section(u'.', 1);   // the view's own name stands for its row
        if (isNameLike(p))
            row = at(p++).text;   // an alias
        if (has(p) && (!isWord(p, u"where") || !has(p + 1)))
            unsupported(u"DELETE from the session list %1"_s.arg(list), m_sql);
        at(0).text = u"SELECT * FROM ora.session_list_keep('%1', (SELECT coalesce(jsonb_agg(to_jsonb(%2)), '[]')"_s
                         .arg(list, row);
        if (has(p + 1)) {
            at(p + 1).before.prepend(u'(');
            at(count() - 1).after += u") IS NOT TRUE))"_s;
        } else {
            at(count() - 1).after += u" WHERE false))"_s;
        }
    }

    // ":name" becomes "$n", one number per name (compared without regard to case).
    void numberParameters()
    {
        QHash<QString, qsizetype> numbers;   // by name in lower case
        for (int p = 0; p < count(); ++p) {
            if (at(p).kind != TokenKind::Param)
                continue;
            const QString name = at(p).original.mid(1);
            auto it = numbers.constFind(name.toLower());
            if (it == numbers.constEnd()) {
                if (m_parameters->size() == kMaxServerParameters)
                    unsupported(u"more than %1 bind variables, the most the server takes"_s.arg(kMaxServerParameters),
                                m_sql);
                m_parameters->append(name);
                it = numbers.insert(name.toLower(), m_parameters->size() - 1);
            }
            at(p).text = u'$' + QString::number(it.value() + 1);
        }
    }

    // Oracle sorts NULLs last ascending and first descending; SQLite the opposite.
    void addNullOrdering()
    {
        static const QStringList ends{u"limit"_s, u"offset"_s, u"union"_s, u"intersect"_s, u"except"_s,
                                      u"minus"_s, u"for"_s, u"rows"_s, u"range"_s, u"groups"_s, u"fetch"_s};
        for (int p = 0; p + 1 < count(); ++p) {
            if (!isWord(p, u"order") || !isWord(p + 1, u"by"))
                continue;
            int depth = 0;
            int keyStart = p + 2;
            bool hasNulls = false;
            int q = p + 2;
            for (;; ++q) {
                const bool end = !has(q) || isOp(q, u";")
                                 || (depth == 0 && (isOp(q, u")")
                                                    || (at(q).kind == TokenKind::Ident
                                                        && ends.contains(at(q).original.toLower()))));
                if (end || (depth == 0 && isOp(q, u","))) {
                    if (q > keyStart && !hasNulls)
                        at(q - 1).after += isWord(q - 1, u"desc") ? u" NULLS FIRST"_s : u" NULLS LAST"_s;
                    if (end)
                        break;
                    keyStart = q + 1;
                    hasNulls = false;
                    continue;
                }
                if (isOp(q, u"("))
                    ++depth;
                else if (isOp(q, u")"))
                    --depth;
                else if (depth == 0 && isWord(q, u"nulls"))
                    hasNulls = true;
            }
            p = q - 1;
        }
    }

    const QString &m_sql;
    QStringList &m_keepCase;
    const bool m_headings;
    const Target &m_target;
    QStringList *m_parameters;
    std::vector<Tok> m_toks;
    std::vector<int> m_sig;     // positions of the significant tokens in m_toks
    std::vector<int> m_match;   // matching bracket (or CASE/END) by significant position
};

int firstSignificant(const std::vector<Token> &tokens, size_t from = 0)
{
    for (size_t i = from; i < tokens.size(); ++i)
        if (!tokens[i].isTrivia())
            return int(i);
    return -1;
}

int lastSignificant(const std::vector<Token> &tokens)
{
    for (int i = int(tokens.size()) - 1; i >= 0; --i)
        if (!tokens[i].isTrivia())
            return i;
    return -1;
}

// Splits at ";" outside parentheses; empty pieces are dropped.
std::vector<std::vector<Token>> splitStatements(const std::vector<Token> &tokens)
{
    std::vector<std::vector<Token>> pieces(1);
    int depth = 0;
    for (const Token &t : tokens) {
        if (t.isOp(u"("))
            ++depth;
        else if (t.isOp(u")"))
            --depth;
        if (depth == 0 && t.isOp(u";")) {
            pieces.emplace_back();
            continue;
        }
        pieces.back().push_back(t);
    }
    std::erase_if(pieces, [](const std::vector<Token> &p) { return firstSignificant(p) < 0; });
    return pieces;
}

QString rewrite(const std::vector<Token> &tokens, const QString &sql, Translation &result, const Target &target,
                bool headings = true)
{
    result.parameters.emplace_back();
    return StatementRewriter(tokens, sql, result.keepCaseNames, headings, target, &result.parameters.back())
        .run()
        .trimmed();
}

// One step of a PL/SQL block: a routine call becomes a SELECT of the function.
QString translateBlockStep(std::vector<Token> step, const QString &sql, Translation &result, const Target &target)
{
    step.erase(step.begin(), step.begin() + firstSignificant(step));
    const Token &head = step.front();
    static const QStringList dml{u"insert"_s, u"update"_s, u"delete"_s};
    if (head.kind == TokenKind::Ident && dml.contains(head.text.toLower()))
        return rewrite(step, sql, result, target);
    for (const Token &t : step)
        if (t.isOp(u":="))
            unsupported(u"PL/SQL assignment"_s, sql);
    static const QStringList plsql{u"if"_s, u"for"_s, u"loop"_s, u"while"_s, u"declare"_s, u"begin"_s,
                                   u"select"_s, u"commit"_s, u"rollback"_s, u"execute"_s, u"return"_s,
                                   u"raise"_s, u"exception"_s, u"goto"_s, u"exit"_s, u"open"_s, u"fetch"_s,
                                   u"close"_s, u"merge"_s};
    if (head.kind != TokenKind::Ident || plsql.contains(head.text.toLower()))
        unsupported(u"PL/SQL construct \"%1\""_s.arg(head.text), sql);
    std::vector<Token> call{{TokenKind::Ident, u"SELECT"_s}, {TokenKind::Space, u" "_s}};
    call.insert(call.end(), step.begin(), step.end());
    // A procedure called without an argument list.
    if (!step[lastSignificant(step)].isOp(u")"))
        call.push_back({TokenKind::Op, u"()"_s});
    QString translated = rewrite(call, sql, result, target, false);
    // The name rewrite has already added "()" to package members without arguments.
    translated.replace(u"()()"_s, u"()"_s);
    return translated;
}

Translation translateBlock(const std::vector<Token> &tokens, int beginPos, const QString &sql, const Target &target)
{
    if (tokens[beginPos].isWord(u"declare"))
        unsupported(u"PL/SQL declarations"_s, sql);
    std::vector<Token> rest(tokens.begin() + beginPos + 1, tokens.end());
    // The block ends with "END" and an optional ";".
    int last = lastSignificant(rest);
    if (last >= 0 && rest[last].isOp(u";"))
        rest.resize(last), last = lastSignificant(rest);
    if (last < 0 || !rest[last].isWord(u"end"))
        unsupported(u"PL/SQL block without END"_s, sql);
    rest.resize(last);
    Translation result;
    result.kind = Translation::Kind::Block;
    for (const auto &step : splitStatements(rest)) {
        const int only = firstSignificant(step);
        if (only == lastSignificant(step) && step[only].isWord(u"null"))
            continue;   // NULL; does nothing
        if (step[only].isWord(u"end") || step[only].isWord(u"exception"))
            unsupported(u"nested PL/SQL block"_s, sql);
        result.statements.append(translateBlockStep(step, sql, result, target));
    }
    return result;
}

// Statements of the backends that Oracle SQL cannot express: they change
// the connection's settings or identity, or reach files and programs outside
// the database (PRAGMA writable_schema, ATTACH, VACUUM INTO, COPY ... PROGRAM,
// ALTER SYSTEM, SET SESSION AUTHORIZATION). The layer runs the ERP's Oracle
// SQL only; the host's own set-up talks to the backend directly.
void refuseBackendCommands(const std::vector<Token> &tokens, int first)
{
    const int second = firstSignificant(tokens, size_t(first) + 1);
    const Token &head = tokens[size_t(first)];
    auto nextIs = [&](QStringView word) { return second >= 0 && tokens[size_t(second)].isWord(word); };
    static const QStringList refused{u"pragma"_s, u"attach"_s, u"detach"_s, u"vacuum"_s, u"copy"_s,
                                     u"reset"_s, u"load"_s, u"do"_s, u"discard"_s};
    QString command;
    if (head.kind == TokenKind::Ident && refused.contains(head.text.toLower()))
        command = head.text.toUpper();
    else if (head.isWord(u"alter") && nextIs(u"system"))
        command = u"ALTER SYSTEM"_s;
    else if (head.isWord(u"set") && !nextIs(u"role") && !nextIs(u"transaction") && !nextIs(u"constraint")
             && !nextIs(u"constraints"))
        command = u"SET"_s;   // a backend setting, or SET SESSION AUTHORIZATION
    if (!command.isEmpty())
        throw Error(u"ORA-00900: invalid SQL statement: %1 is not Oracle SQL and is not run"_s.arg(command),
                    kInvalidStatement);
}

} // namespace

Translation translate(const QString &oracleSql, const Target &target)
{
    std::vector<Token> tokens = tokenize(oracleSql);
    const int first = firstSignificant(tokens);
    if (first < 0)
        throw Error(u"ORA-00900: invalid SQL statement: empty statement"_s, kInvalidStatement);
    refuseBackendCommands(tokens, first);
    if (tokens[first].isWord(u"begin") || tokens[first].isWord(u"declare"))
        return translateBlock(tokens, first, oracleSql, target);
    const auto pieces = splitStatements(tokens);
    if (pieces.empty())   // only blanks, comments and ";"
        throw Error(u"ORA-00900: invalid SQL statement: empty statement"_s, kInvalidStatement);
    if (pieces.size() > 1)
        unsupported(u"more than one statement"_s, oracleSql);
    Translation result;
    result.statements.append(rewrite(pieces.front(), oracleSql, result, target));
    return result;
}

std::optional<RoleRequest> parseSetRole(const QString &oracleSql)
{
    std::vector<Token> all = tokenize(oracleSql);
    std::vector<Token> sig;
    for (const Token &t : all)
        if (!t.isTrivia())
            sig.push_back(t);
    if (sig.size() < 2 || !sig[0].isWord(u"set") || !sig[1].isWord(u"role"))
        return std::nullopt;
    if (!sig.empty() && sig.back().isOp(u";"))
        sig.pop_back();
    auto name = [](const Token &t) {
        if (t.kind == TokenKind::QuotedIdent)
            return t.text.mid(1, t.text.size() - 2).replace(u"\"\""_s, u"\""_s);
        return t.text.toUpper();
    };
    const bool wellFormed = sig.size() == 6
                            && (sig[2].kind == TokenKind::Ident || sig[2].kind == TokenKind::QuotedIdent)
                            && sig[3].isWord(u"identified") && sig[4].isWord(u"by")
                            && (sig[5].kind == TokenKind::Ident || sig[5].kind == TokenKind::QuotedIdent
                                || sig[5].kind == TokenKind::Number);
    if (!wellFormed) // the text holds a password: never echo it
        throw Error(u"ORA-00900: invalid SQL statement: malformed SET ROLE"_s, kInvalidStatement);
    const QString password = sig[5].kind == TokenKind::QuotedIdent ? name(sig[5]) : sig[5].text;
    return RoleRequest{name(sig[2]), password};
}

QString oracleColumnName(const QString &sqliteName, const QStringList &keepCaseNames)
{
    return keepCaseNames.contains(sqliteName) ? sqliteName : sqliteName.toUpper();
}

} // namespace db::sql
