#pragma once

#include "foundation/base/bytes.h"

#include <memory>
#include <string>

namespace qel {

class CISmartStream;
class COSmartStream;

/// What a frame's header says about its body. Packets that grew over time have a code for each of their early versions.
enum class PacketCode : uint16_t
{
    SignInV1 = 11,
    SignInReplyV1 = 12,
    SignOutV1 = 13,
    SignOutReplyV1 = 14,
    SignInV2 = 15,
    SignInV3 = 16,
    SignInReplyV3 = 17,
    SecurityLoginCNRequest = 18,
    SecurityLoginCNReply = 19,
    SignInV4 = 20,
    UpdateSessionV1 = 21,
    UpdateSessionReply = 22,
    SessionLoginV1 = 23,
    UpdateSession2 = 24,
    RequestOldFashionInfo = 45,
    RequestOldFashionInfoReply = 46,
    GameTokenRequest2 = 49,
    GameTokenReply2 = 50,
    SignIn = 51,
    SignInReply = 52,
    SignOut = 53,
    SignOutReply = 54,
    GetPasswordHashKey = 55,
    GetPasswordHashKeyReply = 56,
    PCBangLogin = 57,
    PCBangLoginReply = 58,
    TPATokenLogin = 63,
    TPATokenLoginReply = 64,
    VintTokenLogin = 65,
    VintTokenLoginReply = 66,
    GameTokenEx = 67,
    GameTokenExReply = 68,
    TPATokenLoginEx = 69,
    TPATokenLoginExReply = 70,
};

/// A text field that the peer keeps in a buffer of `Capacity` units, terminator included. Longer texts are cut.
template <size_t Capacity>
class PacketText
{
public:
    PacketText& operator=(std::wstring_view text)
    {
        text_ = text.substr(0, Capacity - 1);
        return *this;
    }

    const std::wstring& Get() const { return text_; }

private:
    friend class PacketFields;

    std::wstring text_;
};

/// Walks a packet's fields in wire order, either writing each one or reading it.
class PacketFields
{
public:
    template <typename... Field>
    void operator()(Field&... fields)
    {
        (Visit(fields), ...);
    }

protected:
    ~PacketFields() = default;

private:
    virtual void Visit(uint8_t& value) = 0;
    virtual void Visit(uint16_t& value) = 0;
    virtual void Visit(uint32_t& value) = 0;
    virtual void Visit(uint64_t& value) = 0;
    virtual void VisitText(std::wstring& text, size_t capacity) = 0;

    template <size_t Capacity>
    void Visit(PacketText<Capacity>& field)
    {
        VisitText(field.text_, Capacity);
    }
};

/// A whole frame, shared by its packet and the send queues that hold it.
using SharedFrame = std::shared_ptr<const Bytes>;

/// Where a datagram came from.
struct PacketSource
{
    uint32_t address = 0; ///< IPv4, in network byte order.
    uint16_t port = 0;
};

/// One message of the login protocol.
class CUPacket
{
public:
    virtual ~CUPacket() = default;

    /// The code under which the packet travels in its present version.
    virtual PacketCode Code() const = 0;

    /// The one description of the packet's layout, which serves `Encode` and `Decode` alike.
    virtual void ListFields(PacketFields& fields) = 0;

    void Encode(COSmartStream& stream);

    /// False unless the fields that were read have the shape of those that the peer wrote.
    bool Decode(CISmartStream& stream);

    /// The packet's frame, encoded on the first call; later changes to the fields don't reach it.
    /// Null when the body is too long for a frame.
    SharedFrame Build();

    PacketSource source;

private:
    SharedFrame frame_;
};

} // namespace qel
