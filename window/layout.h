#pragma once

#include "design.h"

namespace zappomat {

// The window's layout rule, for any front end's surface and labels: the
// guard against a tiny scale, then Label1 over the top third and Label2
// along the bottom, both as wide as the surface.
template <class Form, class FormLabel>
void LayOutControls(Form &form, FormLabel &label1, FormLabel &label2)
{
    if (form.SurfaceHeight() < design::MinimumScale)
        form.SetSurfaceHeight(design::MinimumScale);
    if (form.SurfaceWidth() < design::MinimumScale)
        form.SetSurfaceWidth(design::MinimumScale);
    label1.SetWidth(form.SurfaceWidth());
    label1.SetHeight(form.SurfaceHeight() / 3);
    label2.SetTop(form.SurfaceHeight() - label2.Height());
    label2.SetLeft(0);
    label2.SetWidth(form.SurfaceWidth());
}

} // namespace zappomat
