#include "ui/core/data_object.h"

#include <algorithm>
#include <vector>

namespace qel {
namespace {

class CDDEnumFormatEtc final : public ComObject<IEnumFORMATETC>
{
public:
    CDDEnumFormatEtc(std::vector<FORMATETC> formats, size_t index) : formats_(std::move(formats)), index_(index) {}

    STDMETHODIMP Next(ULONG count, FORMATETC* formats, ULONG* fetched) override
    {
        if (fetched)
            *fetched = 0;
        if (count == 0 || !formats || (!fetched && count != 1))
            return S_FALSE;

        ULONG copied = 0;
        while (copied < count && index_ < formats_.size())
            formats[copied++] = formats_[index_++];
        if (fetched)
            *fetched = copied;
        return copied == count ? S_OK : S_FALSE;
    }

    STDMETHODIMP Skip(ULONG count) override
    {
        if (count >= formats_.size() - index_)
            return S_FALSE;
        index_ += count;
        return S_OK;
    }

    STDMETHODIMP Reset() override
    {
        index_ = 0;
        return S_OK;
    }

    STDMETHODIMP Clone(IEnumFORMATETC** clone) override
    {
        if (!clone)
            return E_POINTER;
        *clone = MakeComObject<CDDEnumFormatEtc>(formats_, index_).Detach();
        return S_OK;
    }

private:
    std::vector<FORMATETC> formats_;
    size_t index_;
};

/// A medium that its receiver can release without harm to the source.
STGMEDIUM CopyMedium(const STGMEDIUM& source, CLIPFORMAT format)
{
    STGMEDIUM copy = source;
    if (copy.pUnkForRelease)
        copy.pUnkForRelease->AddRef();

    switch (source.tymed)
    {
    case TYMED_ISTREAM:
        copy.pstm->AddRef();
        break;
    case TYMED_ISTORAGE:
        copy.pstg->AddRef();
        break;
    case TYMED_FILE:
    {
        const size_t size = (wcslen(source.lpszFileName) + 1) * sizeof(wchar_t);
        copy.lpszFileName = static_cast<wchar_t*>(CoTaskMemAlloc(size));
        if (copy.lpszFileName)
            memcpy(copy.lpszFileName, source.lpszFileName, size);
        break;
    }
    case TYMED_HGLOBAL:
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        // A handle with a release object stays that object's: nobody would free a duplicate.
        if (!source.pUnkForRelease)
            copy.hGlobal = OleDuplicateData(source.hGlobal, format, 0);
        break;
    }
    return copy;
}

} // namespace

STDMETHODIMP CIDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium)
        return E_INVALIDARG;

    *medium = {};
    for (const StoredData& entry : entries_)
    {
        if ((entry.format.tymed & format->tymed) && entry.format.dwAspect == format->dwAspect &&
            entry.format.cfFormat == format->cfFormat)
        {
            *medium = CopyMedium(entry.medium, entry.format.cfFormat);
            return S_OK;
        }
    }
    return DV_E_FORMATETC;
}

STDMETHODIMP CIDataObject::QueryGetData(FORMATETC* format)
{
    if (!format)
        return E_INVALIDARG;
    if (!(format->dwAspect & DVASPECT_CONTENT))
        return DV_E_DVASPECT;

    HRESULT mismatch = DV_E_TYMED;
    for (const StoredData& entry : entries_)
    {
        const bool medium_fits = entry.format.tymed & format->tymed;
        if (medium_fits && entry.format.cfFormat == format->cfFormat)
            return S_OK;
        mismatch = medium_fits ? DV_E_CLIPFORMAT : DV_E_TYMED;
    }
    return mismatch;
}

STDMETHODIMP CIDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* canonical)
{
    return canonical ? DATA_S_SAMEFORMATETC : E_INVALIDARG;
}

STDMETHODIMP CIDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL take_over)
{
    if (!format || !medium)
        return E_INVALIDARG;

    entries_.emplace_back(*format, take_over ? *medium : CopyMedium(*medium, format->cfFormat));
    return S_OK;
}

STDMETHODIMP CIDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator)
{
    if (!enumerator)
        return E_POINTER;

    *enumerator = nullptr;
    if (direction != DATADIR_GET)
        return E_NOTIMPL;

    std::vector<FORMATETC> formats;
    std::ranges::transform(entries_, std::back_inserter(formats), &StoredData::format);
    *enumerator = MakeComObject<CDDEnumFormatEtc>(std::move(formats), 0u).Detach();
    return S_OK;
}

} // namespace qel
