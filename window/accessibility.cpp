#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QWidget>

#include "tcontrol.h"
#include "tform.h"

namespace {

// The controls that label a readout, kept on the readout itself.
constexpr const char* LabelledByProperty = "accessibleLabelledBy";

QObjectList LabelsOf(const QObject& readout)
{
    return readout.property(LabelledByProperty).value<QObjectList>();
}

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// A control as a QLabel reads: role StaticText (AT-SPI "label"), named by
// its caption, read-only; a readout labelled by its heading and unit.
class AccessibleControl : public QAccessibleWidget
{
public:
    explicit AccessibleControl(TControl* control)
        : QAccessibleWidget(control, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            if (const QString name = widget()->accessibleName(); !name.isEmpty())
                return name;
            auto* control = static_cast<TControl*>(widget());
            const QString caption = control->Caption();
            emit control->AccessibleNameRead(caption);
            return caption;
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    Relations relations(QAccessible::Relation match) const override
    {
        Relations relations = QAccessibleWidget::relations(match);
        // "The other is my label": the readout's heading and unit.
        if (match & QAccessible::Label) {
            for (QObject* label : LabelsOf(*widget()))
                if (QAccessibleInterface* other = QAccessible::queryAccessibleInterface(label))
                    relations.append({other, QAccessible::Label});
        }
        // "I am the other's label": the readouts this control labels.
        if ((match & QAccessible::Labelled) && widget()->parentWidget() != nullptr) {
            const QList<QWidget*> siblings =
                widget()->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (QWidget* sibling : siblings)
                if (LabelsOf(*sibling).contains(widget()))
                    if (QAccessibleInterface* other = QAccessible::queryAccessibleInterface(sibling))
                        relations.append({other, QAccessible::Labelled});
        }
        return relations;
    }
};

// A form reads as a window (AT-SPI "frame"), named by its caption.
class AccessibleForm : public QAccessibleWidget
{
public:
    explicit AccessibleForm(TForm* form)
        : QAccessibleWidget(form, QAccessible::Window)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->windowTitle();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* AccessibleFactory(const QString& /*className*/, QObject* object)
{
    if (auto* control = qobject_cast<TControl*>(object))
        return new AccessibleControl(control);
    if (auto* form = qobject_cast<TForm*>(object))
        return new AccessibleForm(form);
    return nullptr;
}

}  // namespace

void InstallAccessibility()
{
    QAccessible::installFactory(AccessibleFactory);
}

void SetAccessibleLabels(QWidget& readout, std::initializer_list<QWidget*> labels)
{
    QObjectList list;
    for (QWidget* label : labels)
        list.append(label);
    readout.setProperty(LabelledByProperty, QVariant::fromValue(list));
}
