#pragma once

#include "vcl/ModalResult.h"

#include <string>

namespace ov {

class TAstroDocument;

// The 80-column MPC report dialog ("MPC  80-COL") as the report command
// reaches it (made once through vcl::TFormFactory<IFormMPC80>, owner the
// application).
class IFormMPC80
{
public:
    virtual ~IFormMPC80() = default;

    // Position in degrees (0, 0 for a star without celestial coordinates).
    virtual void SetRaDec(double ra, double dec) = 0;
    // Mid-exposure (TDateTime).
    virtual void SetDate(double date) = 0;
    // HasMagnitude checks the "Mag" box; Magnitude is already rounded.
    virtual void SetMagnitude(bool hasMagnitude, double magnitude) = 0;
    // Combined: the image's header has "NCOMBINE", so the note starts with
    // "K" (else a leading "K" is removed).
    virtual void SetDocument(TAstroDocument* document, bool combined) = 0;
    virtual vcl::TModalResult ShowModal() = 0;

    virtual std::string ObjectName() const = 0;
    // The one-character note code.
    virtual std::string NoteCode() const = 0;
    virtual std::string Band() const = 0;
    // The RA and Dec edits read back, degrees.
    virtual double Ra() const = 0;
    virtual double Dec() const = 0;
    // The "Mag" box and the magnitude edit.
    virtual bool MagnitudeChecked() const = 0;
    virtual double Magnitude() const = 0;
    // The date edit (TDateTime).
    virtual double Date() const = 0;
};

} // namespace ov
