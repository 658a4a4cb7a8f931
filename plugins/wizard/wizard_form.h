// The sloping-ceiling dialog: the wall height H, the lower height A, the horizontal depth B, the
// slope length C or the slope angle, and the width, kept consistent as the user leaves each box,
// and written into the engine's active object when the user confirms. Lengths are reckoned in
// increments of the scene's measure unit, which the engine converts to and from texts.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pendix {

class WizardLink;

// The object information numbers the dialog reads and writes, and the engine's active object.
constexpr int32_t kActiveObject = -2;
constexpr int32_t kInfoWidth = 12;
constexpr int32_t kInfoDepth = 13;
constexpr int32_t kInfoHeight = 14;
constexpr int32_t kInfoAltitude = 23;

// The texts of the number of degrees of an angle whose tangent is `ratio`, to two decimals,
// with the system's decimal separator.
QString DegreesText(double ratio);
// Whether a text reads as a number, with the system's decimal separator; its value in *value.
bool ReadNumber(const QString& text, double* value);

class WizardForm : public QDialog {
    Q_OBJECT

  public:
    // Shows a message with an OK button only.
    using Messenger = std::function<void(QWidget* parent, const QString& text)>;

    explicit WizardForm(WizardLink& link, QWidget* parent = nullptr);
    ~WizardForm() override;

    // Fills the boxes from the active object and the scene, and has the engine translate and
    // centre the form.
    void Load();

    // What leaving each box checks and reconciles.
    void LeaveA();
    void LeaveB();
    void LeaveC();
    void LeaveAngle();
    void LeaveH();

    void SetMessenger(Messenger messenger) { messenger_ = std::move(messenger); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Build();
    void Confirm();
    void Refuse(const QString& text, QLineEdit* box);
    int32_t Increments(const QLineEdit* box);
    QString Text(int32_t increments);
    // Has the engine translate and centre a platform window that mirrors the form, then takes
    // its texts and position back.
    void CenterThroughEngine();

    WizardLink& link_;
    Messenger messenger_;
    QGroupBox* dimensions_ = nullptr;
    QLineEdit* a_ = nullptr;
    QLineEdit* h_ = nullptr;
    QLineEdit* b_ = nullptr;
    QLineEdit* c_ = nullptr;
    QLineEdit* angle_ = nullptr;
    QLineEdit* width_ = nullptr;
    std::vector<QLabel*> units_;
    QLabel* picture_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool reporting_ = false;
};

} // namespace pendix
