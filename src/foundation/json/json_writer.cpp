/*
 * Writes a tree of values as JSON text. A recursive walk sends each value to a RapidJSON writer,
 * compact or pretty, that fills a wide buffer; the UTF-8 form is converted from the finished wide
 * text.
 */
#include "foundation/json/json.h"

#include "foundation/text/encoding.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>

namespace qel {
namespace {

using Wide = rapidjson::UTF16<wchar_t>;
using WideBuffer = rapidjson::GenericStringBuffer<Wide>;

template <typename Writer>
void WriteString(Writer& writer, const std::wstring& text)
{
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

} // namespace

// A template because the two writers are unrelated to the caller's style by then and differ in
// type. JSON has no infinity or NaN, so a `double` that isn't finite falls through to the last
// branch and is written as null.
template <typename Writer>
void JsonValue::WriteTo(Writer& writer) const
{
    if (IsObject())
    {
        writer.StartObject();
        // Members go out in their stored order, repeated names included.
        for (const JsonMember& member : Members())
        {
            WriteString(writer, member.name);
            member.value.WriteTo(writer);
        }
        writer.EndObject();
    }
    else if (IsArray())
    {
        writer.StartArray();
        for (const JsonValue& item : Items())
            item.WriteTo(writer);
        writer.EndArray();
    }
    else if (const auto* text = std::get_if<std::wstring>(&value_))
        WriteString(writer, *text);
    else if (const auto* natural = std::get_if<uint64_t>(&value_))
        writer.Uint64(*natural);
    else if (const auto* negative = std::get_if<int64_t>(&value_))
        writer.Int64(*negative);
    else if (const auto* real = std::get_if<double>(&value_); real && std::isfinite(*real))
        writer.Double(*real);
    else if (const auto* flag = std::get_if<bool>(&value_))
        writer.Bool(*flag);
    else
        writer.Null();
}

std::wstring JsonValue::ToText(JsonStyle style) const
{
    WideBuffer buffer;
    if (style == JsonStyle::Pretty)
    {
        rapidjson::PrettyWriter<WideBuffer, Wide, Wide> writer(buffer);
        WriteTo(writer);
    }
    else
    {
        rapidjson::Writer<WideBuffer, Wide, Wide> writer(buffer);
        WriteTo(writer);
    }
    // Reads up to the closing NUL, which loses nothing, since NULs within strings were escaped.
    return buffer.GetString();
}

std::string JsonValue::ToUtf8(JsonStyle style) const
{
    return ToUtf8String(ToText(style));
}

} // namespace qel
