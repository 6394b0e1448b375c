-- The host's routines on PostgreSQL 15 (see server/host_routines.h for the
-- embedded backend's). Oracle packages become functions named
-- package__member in the package's schema. Session state lives in the
-- session's settings, which a hot standby and a read-only login keep as well:
-- the current company in norda.empresa, the session-private tables as session
-- lists (ora.create_session_list: a view over the setting of the same name).

-- The key lists, the host's session parameters and the accounting work table.
SELECT ora.create_session_list('norda.clausula_in',
    '{chave integer, numero numeric, data timestamp(0), caracter varchar(4000)}', '{chave}');
SELECT ora.create_session_list('norda.norda_session',
    '{name varchar(100), c_value varchar(4000), n_value numeric, d_value timestamp(0)}', '{name}');
SELECT ora.create_session_list('norda_fis.inconsistencia_contabilizacao',
    '{codigo_empresa integer, data timestamp(0), chave integer, especie varchar(40), documento varchar(40), descricao_erro text}');

-- NORDA.PKG_NORDA: the current company of the session.
CREATE FUNCTION norda.pkg_norda__set_empresa(codigo numeric) RETURNS void
LANGUAGE sql VOLATILE AS $$ SELECT set_config('norda.empresa', coalesce(codigo::text, ''), false); $$;

CREATE FUNCTION norda.pkg_norda__get_empresa() RETURNS numeric
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT nullif(current_setting('norda.empresa', true), '')::numeric $$;

-- NORDA.SET_NLS_PARAMETERS: the session's conversions of text are the
-- database layer's (decimal comma, DD/MM/YYYY); nothing to change here.
CREATE FUNCTION norda.set_nls_parameters() RETURNS void
LANGUAGE sql VOLATILE AS $$ SELECT set_config('norda.nls', '1', false); $$;

-- NORDA.PERMISSAO_EMPRESA: 1 when the session's user may see the company.
CREATE FUNCTION norda.permissao_empresa(codigo numeric) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM norda.usuario u
                              WHERE u.username = upper(session_user::text)
                                AND (u.todas_empresas = 1
                                     OR EXISTS (SELECT 1 FROM norda.usuario_empresa ue
                                                 WHERE ue.username = u.username AND ue.codigo_empresa = codigo)))
                THEN 1 ELSE 0 END
$$;

-- NORDA.PKG_ERRO.MENSAGEM_ERRO: the texto of the first row (by ordem) whose
-- padrao occurs in the message; "{mensagem}" is the raw message, "{detalhe}"
-- the rest of the matched line after its "CODE: " prefix.
CREATE FUNCTION norda.pkg_erro__mensagem_erro(mensagem text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    raw text := coalesce(mensagem, '');
    rule record;
    texto text;
    line text;
    at integer;
BEGIN
    FOR rule IN SELECT padrao, m.texto FROM norda.mensagem_erro m ORDER BY ordem LOOP
        at := CASE WHEN rule.padrao = '' THEN 1 ELSE strpos(raw, rule.padrao) END;
        IF at > 0 THEN
            texto := rule.texto;
            EXIT;
        END IF;
    END LOOP;
    IF texto IS NULL THEN
        at := 1;
        texto := E'Ocorreu um erro não previsto.\nTente novamente; se o erro continuar, informe o suporte técnico com a mensagem abaixo:\n{mensagem}';
    END IF;
    IF strpos(texto, '{detalhe}') > 0 THEN
        line := split_part(substr(raw, at), E'\n', 1);
        IF strpos(line, ': ') > 0 THEN
            line := substr(line, strpos(line, ': ') + 2);
        END IF;
        line := btrim(line);
        texto := replace(texto, '{detalhe}', CASE WHEN line = '' THEN raw ELSE line END);
    END IF;
    RETURN replace(texto, '{mensagem}', raw);
END
$$;

-- NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL: copies the pending inconsistencies of
-- the current company (of all when none) into the session's work table, and
-- later removes the copied ones (their ids kept in the setting
-- norda_fis.inconsistencia_gravada) from the pending list. Only that removal
-- writes, and only when something was copied.
CREATE FUNCTION norda_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    empresa numeric := norda.pkg_norda__get_empresa();
BEGIN
    IF empresa <= 0 THEN
        empresa := NULL;
    END IF;
    PERFORM set_config('norda_fis.inconsistencia_contabilizacao',
                       coalesce(jsonb_agg(jsonb_build_object('codigo_empresa', p.codigo_empresa, 'data', p.data,
                                                             'chave', p.chave, 'especie', p.especie,
                                                             'documento', p.documento,
                                                             'descricao_erro', p.descricao_erro) ORDER BY p.id),
                                '[]')::text, false),
            set_config('norda_fis.inconsistencia_gravada', coalesce(jsonb_agg(p.id), '[]')::text, false)
       FROM norda_fis.inconsistencia_pendente p
      WHERE empresa IS NULL OR p.codigo_empresa = empresa;
END
$$;

CREATE FUNCTION norda_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    gravadas jsonb := ora.session_list('norda_fis.inconsistencia_gravada');
BEGIN
    IF jsonb_array_length(gravadas) > 0 THEN
        DELETE FROM norda_fis.inconsistencia_pendente p
         WHERE p.id IN (SELECT g::bigint FROM jsonb_array_elements_text(gravadas) g);
    END IF;
    PERFORM set_config('norda_fis.inconsistencia_gravada', '[]', false),
            set_config('norda_fis.inconsistencia_contabilizacao', '[]', false);
END
$$;

-- The role the library enables at connect time; logins that may use the
-- library are its members. Its password is checked by the database layer's
-- server extension against the setting and never sent to the server.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'norda_user') THEN
        CREATE ROLE norda_user NOLOGIN;
    END IF;
END
$$;
GRANT USAGE ON SCHEMA norda, norda_fin, norda_ven, norda_fis, norda_rh, ora TO norda_user;
GRANT SELECT ON ALL TABLES IN SCHEMA norda, norda_fin, norda_ven, norda_fis, norda_rh TO norda_user;
GRANT DELETE ON norda_fis.inconsistencia_pendente TO norda_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA norda, norda_fin, norda_ven, norda_fis, norda_rh, ora TO norda_user;
