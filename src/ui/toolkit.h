#pragma once

#include "foundation/base/win32.h"

#include <string>

// Starting the skinned user interface (docs/skins.md), on the thread that will show its windows and in this order.
// Starting it again does no harm. That thread's owner holds OLE for as long as the windows show
// (`ComApartment(ComApartment::WithOle())`), as the web view and the rich text need it; the toolkit joins no apartment.

namespace qel {

/// Starts GDI+ for good, and registers the general controls.
void InitControlEngine();

/// Takes the layouts and images of a resource library. Without them, every `CControl::Load` fails.
void LoadControlResource(HMODULE resource_library);

void SetDefaultFontFace(std::wstring face);

/// Registers the controls whose keywords begin with "qel".
void RegisterLauncherControls();

/// All of the above, on the resource library that the locale manager holds.
void StartSkin();

/// False too where the system can't say.
bool IsDesktopCompositionEnabled();

} // namespace qel
