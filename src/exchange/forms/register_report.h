#pragma once
// A register page written to files without a window: the same selection,
// grid, export and print as the main window's, for reports run from the
// command line (outage-admin report).

#include "register/selection_inputs.h"

#include <QString>

class TFOracleBase;

struct RegisterReportRequest {
    SelectionInputs inputs;
    QString xlsPath;   // empty: no workbook
    QString xlsxPath;  // empty: no Excel 2007+ workbook
    QString pdfPath;   // empty: no PDF
};

struct RegisterReportResult {
    int outages = 0;
    double undersupply = 0;
    QString title;
    QString summary;
};

// Reads the page of inputs.species from base into a register grid as the
// window does and writes it as an .xls workbook and/or a PDF print.  The
// PDF appears under its name only when it was printed completely.  False
// with *error when a file could not be written.
bool WriteRegisterReport(TFOracleBase& base, const RegisterReportRequest& request, RegisterReportResult& result,
                         QString* error = nullptr);
