#pragma once

namespace errors {

// The database's record of accounting inconsistencies: the work table
// NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO and the package that fills and
// resets it. Each block runs through a query of its own on "Data_Base";
// failures come back as db::Error.
class InconsistenciaContabil {
public:
    static void grava();
    // Resets the package's record and deletes every row of the work table.
    static void zera();
    // Only the delete, for when the whole clearing block cannot run.
    static void apagaTabela();
};

} // namespace errors
