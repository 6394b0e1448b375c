#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

// Library-wide database routines. Each runs one statement through a query of
// its own on "Data_Base" and keeps no state between calls; database errors
// reach the caller unchanged (db::Error).

// The database server's current date and time.
QDateTime DataServidor();

// The current company of the database session, a variant holding an int.
QVariant EmpresaPadrao();

// The company's name with a to z in capitals (other letters keep their case);
// "<Todas>" for codes of 0 or less, without asking the database; empty text
// for an unknown code or a null name.
QString NomeDaEmpresa(double codigoEmpresa);

// The current company's logo read as a BMP picture; a null image when there
// is no row, no logo, no readable bitmap or the statement fails. Never throws.
QImage LogotipoEmpresa();
