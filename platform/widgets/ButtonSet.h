#pragma once
// The hover rule shared by the skinned windows: a button under the pointer gets the hover look
// and its "on" picture; a move over the window background returns every hovered button to the
// normal look and its "off" picture; a disabled button keeps its disabled look.
#include "platform/widgets/PictureButton.h"

#include <QList>

namespace lumo::widgets {

struct SkinButton {
    PictureButton *button = nullptr;
    QString off, on, disabled;
};

class ButtonSet {
public:
    void Add(PictureButton *b, const QString &off, const QString &on, const QString &disabled = {})
    {
        m_buttons.append({b, off, on, disabled});
        b->SetPicture(off);
        if (!b->LabelText().isEmpty() || b->Label()->isVisible())
            b->SetLabelLook(LabelLook::Rest);
    }
    const SkinButton *Find(const PictureButton *b) const
    {
        for (const auto &s : m_buttons)
            if (s.button == b)
                return &s;
        return nullptr;
    }
    void Hover(PictureButton *b)
    {
        const SkinButton *s = Find(b);
        if (!s || !b->isEnabled())
            return;
        b->SetLabelLook(LabelLook::Hover);
        b->SetPicture(s->on);
    }
    void Rest(PictureButton *b)
    {
        const SkinButton *s = Find(b);
        if (!s)
            return;
        b->SetLabelLook(LabelLook::Rest);
        b->SetPicture(s->off);
    }
    void Disable(PictureButton *b)
    {
        const SkinButton *s = Find(b);
        if (!s)
            return;
        b->setEnabled(false);
        b->SetLabelLook(LabelLook::Disabled);
        b->SetPicture(s->disabled.isEmpty() ? s->off : s->disabled);
    }
    void Enable(PictureButton *b)
    {
        b->setEnabled(true);
        Rest(b);
    }
    // The background rule.
    void BackgroundMoved()
    {
        for (const auto &s : m_buttons)
            if (s.button->isEnabled()
                && (s.button->GetLabelLook() == LabelLook::Hover || s.button->PictureName() == s.on))
                Rest(s.button);
    }

private:
    QList<SkinButton> m_buttons;
};

}  // namespace lumo::widgets
