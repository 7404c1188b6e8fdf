#pragma once

#include "foundation/base/com_object.h"

#include <list>

namespace qel {

/// A format and a medium, which it takes over and releases.
struct StoredData
{
    StoredData(const FORMATETC& data_format, const STGMEDIUM& data_medium) : format(data_format), medium(data_medium) {}
    StoredData(const StoredData&) = delete;
    StoredData& operator=(const StoredData&) = delete;
    ~StoredData() { ReleaseStgMedium(&medium); }

    FORMATETC format;
    STGMEDIUM medium;
};

/// The data of a drag: whatever it was given with `SetData`, by us or by the shell for the drag image.
class CIDataObject final : public ComObject<IDataObject>
{
public:
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override;
    STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL take_over) override;
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;

    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::list<StoredData> entries_;
};

} // namespace qel
