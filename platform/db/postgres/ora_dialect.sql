-- Oracle's functions where PostgreSQL's differ, in schema "ora": the database
-- layer's PostgreSQL translation calls these (to_char(...) becomes
-- ora.to_char(...)). Installed once per database by whoever creates it.
-- Oracle has no empty string: text results that would be '' are NULL.
CREATE SCHEMA IF NOT EXISTS ora;
SET LOCAL check_function_bodies = off;   -- the functions call each other

-- TO_CHAR(n, format): PostgreSQL's formatting (sign position, half away from
-- zero), but a number that does not fit gives format length + 1 '#' as Oracle.
CREATE OR REPLACE FUNCTION ora.to_char(n numeric, fmt text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN r LIKE '%#%' THEN repeat('#', length(regexp_replace(fmt, '^FM', '', 'i')) + 1) ELSE nullif(r, '') END
      FROM (SELECT pg_catalog.to_char(n, fmt) AS r) x
$$;

-- Text where a number is formatted: Oracle converts it to a number first.
CREATE OR REPLACE FUNCTION ora.to_char(t text, fmt text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT ora.to_char(ora.to_number(t), fmt) $$;

-- TO_CHAR(n): no trailing zeros, no zero before the point (.5); fractions
-- to 15 significant digits, as every number of the layer (1/3 is
-- .333333333333333 on both backends, where Oracle writes 40 digits).
CREATE OR REPLACE FUNCTION ora.to_char(n numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT regexp_replace(trim_scale(CASE WHEN n = 0 OR scale(n) = 0 THEN n
                                          ELSE round(n, greatest(14 - floor(log(abs(n)))::int, 0)) END)::text,
                          '^(-?)0\.', '\1.')
$$;

CREATE OR REPLACE FUNCTION ora.to_char(d timestamp, fmt text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT nullif(pg_catalog.to_char(d, fmt), '') $$;

CREATE OR REPLACE FUNCTION ora.to_char(t text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT nullif(t, '') $$;

-- TO_NUMBER(text): trimmed; '' is NULL; anything else not a number fails,
-- blanks too (' ' is a text in Oracle, not NULL).
CREATE OR REPLACE FUNCTION ora.to_number(t text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    s text := btrim(t);
BEGIN
    IF t IS NULL OR t = '' THEN
        RETURN NULL;
    END IF;
    IF s !~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$' THEN
        RAISE EXCEPTION 'ORA-01722: invalid number' USING ERRCODE = '22P02';
    END IF;
    RETURN s::numeric;
END
$$;

CREATE OR REPLACE FUNCTION ora.to_number(n numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT n $$;

-- TO_DATE: Oracle's DATE keeps the time of day.
CREATE OR REPLACE FUNCTION ora.to_date(t text, fmt text) RETURNS timestamp(0)
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT pg_catalog.to_timestamp(nullif(t, ''), fmt)::timestamp(0) $$;

-- Without a format: the stored form 'YYYY-MM-DD HH24:MI:SS' or the session's
-- 'DD/MM/YYYY HH24:MI:SS', the time optional, as on the embedded backend.
CREATE OR REPLACE FUNCTION ora.to_date(t text) RETURNS timestamp(0)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT pg_catalog.to_timestamp(nullif(btrim(t), ''),
                                   CASE WHEN btrim(t) ~ '^[0-9]{4}-' THEN 'YYYY-MM-DD HH24:MI:SS'
                                        ELSE 'DD/MM/YYYY HH24:MI:SS' END)::timestamp(0)
$$;

-- TRUNC of a date (to the day or the unit) and of a number.
CREATE OR REPLACE FUNCTION ora.trunc(d timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT date_trunc('day', d) $$;

CREATE OR REPLACE FUNCTION ora.trunc(d timestamp, unit text) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT date_trunc(CASE upper(unit)
                          WHEN 'MM' THEN 'month' WHEN 'MON' THEN 'month' WHEN 'MONTH' THEN 'month'
                          WHEN 'YYYY' THEN 'year' WHEN 'YEAR' THEN 'year' WHEN 'YY' THEN 'year'
                          WHEN 'HH' THEN 'hour' WHEN 'HH24' THEN 'hour' WHEN 'MI' THEN 'minute'
                          ELSE 'day' END, d)
$$;

CREATE OR REPLACE FUNCTION ora.trunc(n numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.trunc(n) $$;

-- Places beyond a number's digits change nothing (1e300 places included).
CREATE OR REPLACE FUNCTION ora.trunc(n numeric, places numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT pg_catalog.trunc(n, greatest(least(pg_catalog.trunc(places), 1000), -1000)::int)
$$;

-- Text is a number here (a date is never text on this backend).
CREATE OR REPLACE FUNCTION ora.trunc(t text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.trunc(ora.to_number(t)) $$;

-- SUBSTR: position 0 is 1, a negative one counts from the end, a length
-- below 1 gives NULL, so does an empty result.
CREATE OR REPLACE FUNCTION ora.substr(s text, p numeric, n numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE
             WHEN n < 1 THEN NULL
             WHEN p > length(s) OR (p < 0 AND -trunc(p) > length(s)) THEN NULL
             ELSE nullif(pg_catalog.substr(s,
                                           (CASE WHEN p < 0 THEN length(s) + trunc(p) + 1 ELSE greatest(trunc(p), 1) END)::int,
                                           least(trunc(n), 2147483647)::int), '')
           END
$$;

CREATE OR REPLACE FUNCTION ora.substr(s text, p numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT ora.substr(s, p, 2147483647) $$;

CREATE OR REPLACE FUNCTION ora.instr(s text, sub text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT strpos(s, sub) $$;

CREATE OR REPLACE FUNCTION ora.instr(s text, sub text, p numeric) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN s IS NULL OR sub IS NULL OR p IS NULL THEN NULL
                WHEN p > length(s) THEN 0
                WHEN strpos(pg_catalog.substr(s, greatest(p, 1)::int), sub) = 0 THEN 0
                ELSE strpos(pg_catalog.substr(s, greatest(p, 1)::int), sub) + greatest(p, 1)::int - 1 END
$$;

CREATE OR REPLACE FUNCTION ora.length(s text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT nullif(pg_catalog.length(s), 0) $$;

CREATE OR REPLACE FUNCTION ora.length(n numeric) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.length(ora.to_char(n)) $$;

CREATE OR REPLACE FUNCTION ora.trim(s text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT nullif(btrim(s), '') $$;

CREATE OR REPLACE FUNCTION ora.ltrim(s text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT nullif(pg_catalog.ltrim(s), '') $$;

CREATE OR REPLACE FUNCTION ora.ltrim(s text, chars text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT nullif(pg_catalog.ltrim(s, chars), '') $$;

CREATE OR REPLACE FUNCTION ora.rtrim(s text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT nullif(pg_catalog.rtrim(s), '') $$;

CREATE OR REPLACE FUNCTION ora.rtrim(s text, chars text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT nullif(pg_catalog.rtrim(s, chars), '') $$;

-- ADD_MONTHS: the last day of a month gives the last day of the other month.
CREATE OR REPLACE FUNCTION ora.add_months(d timestamp, n numeric) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN date_trunc('day', d) = date_trunc('month', d) + interval '1 month' - interval '1 day'
                THEN date_trunc('month', d + make_interval(months => trunc(n)::int)) + interval '1 month'
                     - interval '1 day' + (d - date_trunc('day', d))
                ELSE d + make_interval(months => trunc(n)::int) END
$$;

CREATE OR REPLACE FUNCTION ora.last_day(d timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT date_trunc('month', d) + interval '1 month' - interval '1 day' + (d - date_trunc('day', d))
$$;

-- LPAD/RPAD: at most a VARCHAR2's 4000 characters, whatever the width asked;
-- a width below 1 gives NULL.
CREATE OR REPLACE FUNCTION ora.lpad(s text, n numeric, fill text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN n < 1 THEN NULL
                ELSE nullif(pg_catalog.lpad(s, least(pg_catalog.trunc(n), 4000)::int, fill), '') END
$$;

CREATE OR REPLACE FUNCTION ora.rpad(s text, n numeric, fill text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN n < 1 THEN NULL
                ELSE nullif(pg_catalog.rpad(s, least(pg_catalog.trunc(n), 4000)::int, fill), '') END
$$;

-- REPLACE: a NULL search text leaves the text as it is, a NULL replacement
-- removes; nested replacements grow geometrically, so a result longer than
-- the server can hold is refused before it is built.
CREATE OR REPLACE FUNCTION ora.replace(s text, f text, r text DEFAULT NULL) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    found bigint;
BEGIN
    IF s IS NULL OR f IS NULL OR f = '' THEN
        RETURN nullif(s, '');
    END IF;
    found := (length(s) - length(pg_catalog.replace(s, f, ''))) / length(f);
    IF length(s) + found * (length(coalesce(r, '')) - length(f)) > 1073741823 THEN
        RAISE EXCEPTION 'ORA-01489: result of string concatenation is too long' USING ERRCODE = '54000';
    END IF;
    RETURN nullif(pg_catalog.replace(s, f, coalesce(r, '')), '');
END
$$;

-- One operand of "||" as Oracle converts it: numbers without trailing zeros
-- and without a zero before the point (5, 2.5, .5); text as it is.
CREATE OR REPLACE FUNCTION ora.cat(t text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT t $$;

CREATE OR REPLACE FUNCTION ora.cat(n numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT ora.to_char(n) $$;

CREATE OR REPLACE FUNCTION ora.cat(n double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT ora.to_char(n::numeric) $$;

CREATE OR REPLACE FUNCTION ora.cat(d timestamp) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.to_char(d, 'YYYY-MM-DD HH24:MI:SS') $$;

-- GREATEST/LEAST: NULL when any argument is NULL (PostgreSQL skips NULLs).
CREATE OR REPLACE FUNCTION ora.greatest(VARIADIC a anyarray) RETURNS anyelement
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN array_position(a, NULL) IS NULL THEN (SELECT max(x) FROM unnest(a) x) END
$$;

CREATE OR REPLACE FUNCTION ora.least(VARIADIC a anyarray) RETURNS anyelement
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN array_position(a, NULL) IS NULL THEN (SELECT min(x) FROM unnest(a) x) END
$$;

-- Text literals alone ('a', NULL) have no type to go by: they are text.
CREATE OR REPLACE FUNCTION ora.greatest(VARIADIC a text[]) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN array_position(a, NULL) IS NULL THEN (SELECT max(x) FROM unnest(a) x) END
$$;

CREATE OR REPLACE FUNCTION ora.least(VARIADIC a text[]) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN array_position(a, NULL) IS NULL THEN (SELECT min(x) FROM unnest(a) x) END
$$;

-- MOD(a, 0) is a.
CREATE OR REPLACE FUNCTION ora.mod(a numeric, b numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END $$;

-- DATE + n, n + DATE, DATE - n: n days, fractions as hours, minutes and
-- seconds. (DATE - DATE is PostgreSQL's interval; the layer reads it as days.)
-- Reached through the session's search_path, which names "ora" after pg_catalog.
CREATE OR REPLACE FUNCTION ora.date_plus(d timestamp, n numeric) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT (d + n * interval '1 day')::timestamp(0) $$;

CREATE OR REPLACE FUNCTION ora.date_plus(n numeric, d timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT (d + n * interval '1 day')::timestamp(0) $$;

CREATE OR REPLACE FUNCTION ora.date_minus(d timestamp, n numeric) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT (d - n * interval '1 day')::timestamp(0) $$;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace s ON s.oid = o.oprnamespace
                    WHERE s.nspname = 'ora' AND o.oprname = '+') THEN
        CREATE OPERATOR ora.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = ora.date_plus);
        CREATE OPERATOR ora.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = ora.date_plus);
        CREATE OPERATOR ora.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = ora.date_minus);
    END IF;
END
$$;

-- Session lists: tables private to one session that a read-only session (a
-- hot standby, a login without write rights) may keep as well. Their rows
-- are a JSON array in the session setting named after the table
-- ('norda.clausula_in'): the table is a view over that setting, and the
-- layer's translation turns INSERT into a call of LIST__insert (made by
-- ora.create_session_list) and DELETE into ora.session_list_keep. Settings
-- are transactional: a failed block leaves the list as it was.
CREATE OR REPLACE FUNCTION ora.session_list(list text) RETURNS jsonb
LANGUAGE sql STABLE PARALLEL RESTRICTED AS $$ SELECT coalesce(nullif(current_setting(list, true), ''), '[]')::jsonb $$;

CREATE OR REPLACE FUNCTION ora.session_list_add(list text, item jsonb) RETURNS integer
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config(list, (ora.session_list(list) || jsonb_build_array(item))::text, false);
    RETURN 1;
END
$$;

-- A DELETE: keeps the rows given (those the condition did not match) and
-- returns one row per row removed, so the statement counts them.
CREATE OR REPLACE FUNCTION ora.session_list_keep(list text, kept jsonb) RETURNS SETOF integer
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    removed integer := jsonb_array_length(ora.session_list(list)) - jsonb_array_length(coalesce(kept, '[]'));
BEGIN
    PERFORM set_config(list, coalesce(kept, '[]')::text, false);
    RETURN QUERY SELECT generate_series(1, removed);
END
$$;

-- Makes the view LIST over its setting and the function LIST__insert with one
-- argument per column (named, defaults NULL): a bound value takes its
-- column's kind (number, date or text) as in an INSERT, and is converted to
-- the column's exact type as an INSERT converts it (a number rounded to an
-- integer column, a text too long refused); the columns named in REQUIRED
-- refuse NULL.
CREATE OR REPLACE FUNCTION ora.create_session_list(list text, columns text[], required text[] DEFAULT '{}')
RETURNS void LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    names text[] := ARRAY(SELECT split_part(c, ' ', 1) FROM unnest(columns) WITH ORDINALITY AS x(c, n) ORDER BY n);
    checks text := '';
    required_name text;
BEGIN
    EXECUTE format('CREATE VIEW %s AS SELECT * FROM jsonb_to_recordset(ora.session_list(%L)) AS r(%s)',
                   list, list, array_to_string(columns, ', '));
    FOREACH required_name IN ARRAY required LOOP
        checks := checks || format(
            'IF %1$I IS NULL THEN RAISE not_null_violation USING MESSAGE = %2$L, SCHEMA = %3$L, TABLE = %4$L, COLUMN = %1$L; END IF; ',
            required_name, format('null value in column "%s" of relation "%s"', required_name, list),
            split_part(list, '.', 1), split_part(list, '.', 2));
    END LOOP;
    EXECUTE format('CREATE FUNCTION %s__insert(%s) RETURNS integer LANGUAGE plpgsql VOLATILE AS %L',
                   list,
                   (SELECT string_agg(format('%I %s DEFAULT NULL', split_part(c, ' ', 1),
                                             CASE WHEN c ~* ' (integer|int|smallint|bigint|numeric)' THEN 'numeric'
                                                  WHEN c ~* ' (timestamp|date)' THEN 'timestamp'
                                                  ELSE 'text' END), ', ')
                      FROM unnest(columns) c),
                   format('DECLARE item %s; BEGIN %s item := ROW(%s); RETURN ora.session_list_add(%L, to_jsonb(item)); END',
                          list, checks,
                          (SELECT string_agg(format('%I', n), ', ') FROM unnest(names) n), list));
END
$$;
