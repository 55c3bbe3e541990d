#pragma once
// TDistanceForm: the fault distance of a 110 kV line outage.  It shows the
// outage, takes the faulted phase, the line length and the computed and
// actual distances to the fault, computes the relative error, and stores the
// five items as the lines of the outage's REGION_OFF text.  While it is open
// the outage carries this workstation's busy mark, exactly as in the entry
// form; every close frees the mark when it is still this workstation's.

#include "editing/workstation.h"
#include "exchange/fault_distance.h"

#include <QDialog>
#include <functional>

class DigitMaskEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TDistanceForm : public QDialog {
    Q_OBJECT

public:
    explicit TDistanceForm(Workstation station = {}, QWidget* parent = nullptr);

    Workstation& station() { return station_; }
    // Reads the register again at the remembered grid position.
    std::function<void()> ReadRegisterAgain;

    // Shows the outage of the working record in the form's grid (date, time,
    // group and the first five lines of the substation text).
    void FillOutageGrid();
    // The values the fields hold now.
    FaultDistanceFields fields() const;

    QTableWidget* StringGrid1 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboBox1 = nullptr;  // phase
    QLabel* Label4 = nullptr;
    DigitMaskEdit* MaskEdit1 = nullptr;  // total length
    QLabel* Label1 = nullptr;
    DigitMaskEdit* MaskEdit2 = nullptr;  // computed distance
    QLabel* Label2 = nullptr;
    DigitMaskEdit* MaskEdit3 = nullptr;  // actual distance
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;      // relative error, read-only
    QPushButton* BitBtn1 = nullptr;  // "Вычислить"
    QPushButton* BitBtn2 = nullptr;  // "&Сохранить"
    QPushButton* BitBtn3 = nullptr;  // "&Выйти"
    QPushButton* BitBtn4 = nullptr;  // "Очистить"

    // Every close runs FormClose first.
    void done(int result) override;

public slots:
    void FormActivate();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Steps 2 to 4 of saving with the given five lines; closes the form with
    // result when the row was written or the mark was lost.
    void storeLines(const std::array<QString, kTextLineCount>& lines, int result);

    Workstation station_;
};
