#pragma once
// The K-factor page (tsKFactor, dpKFactor): a linear factor or a table of 2 to 12
// frequency/factor points in one of six factor units, the K-factor backup in the device's
// EEPROM (maps 1002 and 1003) with its retrieval, the typical-factor pick, and the gas volume
// correction group (pg_GasCorrection.cpp) whose compressibilities the gas-composition page can
// compute. The frame calls the page hooks; Apply and OK on the gas-composition page act on this
// page, which stays the view's current page while the composition shows.
#include "pc_GasCorrection.h"
#include "pc_KFactor.h"
#include "pd_DevicePage.h"
#include "pd_kfactordevice.h"
#include "pd_viewrequests.h"
#include "pg_PageHost.h"

#include <QDateTime>
#include <QPointer>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TpgGasComposition;
class TQueueArgument;

class TpgKFactor : public TDevicePage
{
    Q_OBJECT
  public:
    TpgKFactor(TValueAccessors& values, TdmAccessQueue& queue, TPageHost host,
               QWidget* parent = nullptr);
    ~TpgKFactor() override;

    // The gas-composition page the correction group opens (the frame owns both).
    void SetGasComposition(TpgGasComposition* page);
    const TPageHost& Host() const { return FHost; }

    // --- K-factor controls ---
    QRadioButton* rbKF_Linear;
    QRadioButton* rbKF_Multipoint;
    QComboBox* cbxKF_FactorUnits;
    QLineEdit* edtKF_LinearFactor;
    QToolButton* btnKF_EditLinearFactor;
    QSpinBox* spnKF_NumberOfPoints;
    QScrollArea* scrKF_Multi;
    QWidget* pnlKF_Multipoint;
    QLabel* lblKF_FreqHeader;
    QLabel* lblKF_FactorHeader;
    // Row i: point number, frequency, factor.
    std::array<QLineEdit*, KFactorRowCount> FPointCells{};
    std::array<QLineEdit*, KFactorRowCount> FFrequencyCells{};
    std::array<QLineEdit*, KFactorRowCount> FFactorCells{};
    QLabel* lblKF_LastBackupTime;
    QToolButton* btnKF_RestoreKFactors;
    QToolButton* btnKF_SelectKFactor;
    QAction* actRetrieveKFactorBackup;
    QAction* actSelectKFactor;

    // --- Gas volume correction group ---
    QGroupBox* grpGasCorrection;
    QCheckBox* chkKF_EnableCorrection;
    QLineEdit* edtKF_AtmosphericPress;
    QComboBox* cbxKF_AtmosphericPressUnits;
    QLineEdit* edtKF_BasePress;
    QComboBox* cbxKF_BasePressUnits;
    QLineEdit* edtKF_BaseTemp;
    QComboBox* cbxKF_BaseTempUnits;
    QLineEdit* edtKF_BaseCompressibility;
    QLineEdit* edtKF_WorkingPress;
    QComboBox* cbxKF_WorkingPressUnits;
    QLineEdit* edtKF_WorkingTemp;
    QComboBox* cbxKF_WorkingTempUnits;
    QLineEdit* edtKF_WorkingCompressibility;
    QToolButton* btnKF_GasComposition;

    // --- Operations of the page ---
    bool IsLinear() const;
    int NumberOfPoints() const; // 1 when linear
    TKFactorRows MultipointRows() const;
    void SortMultipointEntries();
    bool DetectKFactorChanges();
    void WriteKFactorBackup();
    void actRetrieveKFactorBackupExecute();
    void actRetrieveKFactorBackupUpdate();
    void Queued_RetrieveKFactorBackup(QObject* Sender, TQueueArgument& Arg);
    void actSelectKFactorExecute();
    void actSelectKFactorUpdate();
    void btnKF_EditLinearFactorClick();

    // The correction group (pg_GasCorrection.cpp).
    TGasCorrectionInputs CorrectionInputs() const;
    void ComputeGasConditions();
    const TGasConditions& GasConditions() const { return FGasConditions; }
    void btnKF_GasCompositionClick();
    // The composition page's Calculate: the two compressibilities into their edits.
    void SetCompressibilities(double zBase, double zWork);

    // The moment a backup is stamped with (the computer's clock; tests set their own).
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

  protected:
    void OnSetupDialog() override;
    void OnPutUIData() override;
    void OnUpdatePageControls() override;
    void OnValidateDialog() override;
    void OnGetUIData() override;

  private:
    TPageHost FHost;
    TViewRequestTable FRequests;
    TKFactorDevice FDevice;
    QPointer<TpgGasComposition> FComposition;
    TGasConditions FGasConditions;
    // False while the device's factor type is one the page cannot show: the page then refuses
    // Apply and OK, so the device's table is never written from it.
    bool FFactorTypeShown = false;
    int FShownFactorType = 0;

    QWidget* buildKFactorGroup();
    QWidget* buildMultipointTable();
    QWidget* buildCorrectionGroup();
    // Shows a factor type, units, decimals and the rows (PutUIData and the retrieval).
    void showKFactors(const TKFactorShown& shown);
    void showRows(const TKFactorRows& rows, int points);
    void setLinearFactor(double value, int decimals);
    void copyLinearToFirstFactor();
    void copyFirstFactorToLinear();
    void putCorrectionUIData();
    void updateCorrectionControls();
    void getCorrectionUIData();
};
