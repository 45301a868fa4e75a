#include "tform1.h"

#include "accessibility.h"
#include "move_meter.h"
#include "readout_announcer.h"
#include "ui_tform1.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent)
    : TForm(parent), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    // For screen readers: what each readout measures, and its new readings at a human pace.
    SetAccessibleLabels(*ui->Label1, {ui->Label3, ui->Label4});
    SetAccessibleLabels(*ui->Label2, {ui->Label9, ui->Label5, ui->Label6});
    new ReadoutAnnouncer(Pacer(), {ui->Label1, ui->Label2}, this);
}

TForm1::~TForm1() = default;

void TForm1::Label1MouseMove(QObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/)
{
    const std::optional<MoveTexts> texts = RecordMove();
    if (!texts)
        return;
    ui->Label1->setCaption(texts->interval);
    ui->Label2->setCaption(texts->rate);
}

void TForm1::FormCreate(QObject* /*Sender*/)
{
    StartMeter();
}

void TForm1::FormMouseWheel(QObject* /*Sender*/, TShiftState /*Shift*/, int /*WheelDelta*/,
                            QPoint /*MousePos*/, bool& /*Handled*/)
{
}
