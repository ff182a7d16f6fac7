// Picture words: the kind and size of a \pict and its data (hex digits or \bin bytes). The sink
// decodes the picture; the reader only collects it.
#include "platform/rtf/core/RtfParser.h"

#include <algorithm>

namespace lumo::rtf::detail {

bool Parser::PictureWord(const Token &t, const KwEntry &e, State &s, bool deep)
{
    const int p = t.param;
    switch (e.kw) {
    case Kw::Pict:
        if (deep)
            return true;
        if (s.dest == Dest::Body || s.dest == Dest::ShapeInst) {
            FlushRun();
            m_pict = PictureData{};
            m_pictDepth = m_depth;
            s.dest = Dest::Pict;
        } else {
            s.dest = Dest::Skip;
        }
        return true;
    case Kw::PngBlip: m_pict.kind = PictureData::Png; return true;
    case Kw::JpegBlip: m_pict.kind = PictureData::Jpeg; return true;
    case Kw::DibBitmap: m_pict.kind = PictureData::Dib; return true;
    case Kw::OtherBlip: m_pict.kind = PictureData::Other; return true;
    case Kw::PicW: m_pict.picw = std::clamp(p, 0, 1'000'000); return true;
    case Kw::PicH: m_pict.pich = std::clamp(p, 0, 1'000'000); return true;
    case Kw::PicWGoal: m_pict.goalw = std::clamp(p, 0, 1'000'000); return true;
    case Kw::PicHGoal: m_pict.goalh = std::clamp(p, 0, 1'000'000); return true;
    case Kw::PicScaleX: m_pict.scalex = p; return true;
    case Kw::PicScaleY: m_pict.scaley = p; return true;
    default: return false;
    }
}

void Parser::PictureHex(std::string_view bytes)
{
    for (char c : bytes) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (m_pict.nibble < 0) {
            m_pict.nibble = v;
        } else {
            m_pict.data.push_back(static_cast<char>(m_pict.nibble * 16 + v));
            m_pict.nibble = -1;
        }
    }
}

void Parser::FinishPicture()
{
    PictureData p = std::move(m_pict);
    m_pict = PictureData{};
    m_pictDepth = -1;
    if (!m_paraContent && m_listTextDepth < 0)
        BeginContent();
    FlushRun();
    ++m_shown;
    // The picture belongs to the body only when its group sits in body text.
    const State &parent = m_states[m_states.size() - 2];
    m_sink.Picture(std::move(p), parent.ch, parent.pa.inTable);
}

}  // namespace lumo::rtf::detail
