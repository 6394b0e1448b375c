#pragma once
#include <QVariant>

// Key lists of the scratch table norda.clausula_in: a window writes the keys a
// query filters by under a list number, the query reads them with a sub-select.

// Deletes list `chave` (all its rows); a list without rows is fine.
void LimparClausulaIn(int chave);

// Adds `dados` to list `chave`, in the column for its kind: short, int, float,
// double, data::Currency and unsigned char go to NUMERO; QDateTime and QDate
// to DATA; QString and QByteArray (UTF-8) to CARACTER. Any other kind (invalid
// or null variant, bool, signed char, unsigned 16/32-bit, 64-bit integers,
// containers, objects) throws std::runtime_error "Tipo de dado inválido!" before
// anything is sent. The value goes to the database as text in the library's
// formatting (data::FormatSettings).
void InserirClausulaIn(int chave, const QVariant &dados);
