#pragma once
// What the view needs of the picture objects (image and vector image): building one from a
// file or a packed DIB, and the keep-aspect rule of their resizing.
#include "labeldoc/objects/BaseObject.h"

class CCoverPage;

// A picture object on the rectangle (page units) loaded from the file: a vector image when
// that loader takes it, else an image; null when neither does. `message` gets the image
// loader's sentence: why it refused the file, or what the user should know of one it took.
CBaseObject* ImportPictureFile(LPCTSTR path, const RECT& box, CString* message);
// An image at (0, 0) loaded from the file by its extension; null when it cannot be read.
CBaseObject* LoadBackgroundPicture(LPCTSTR path, CString* message);
// A box's text: the first line, then the loader's sentence when there is one.
CString WithLoadMessage(const CString& first, const CString& message);
// An image at the point whose picture is the packed DIB; null when it is not one.
CBaseObject* PictureFromDib(const void* dib, size_t size, POINT at);
// A picture placed at its own size (an image at a point, a metafile by its header) that is
// larger than the page, made to fit the page in its own proportions and moved back onto the
// page where it then runs past the right or bottom edge: a photo of 4000 x 3000 pixels is
// 423 x 318 mm at the screen's scale. Smaller pictures, and other objects, stay as they are.
void FitPictureToPage(CBaseObject* picture, const CCoverPage& page);
// Whether the object is an image or vector image with its keep-aspect flag set.
bool KeepsAspect(const CBaseObject* object);
// Whether the object is an image (the one kind a page takes as its background).
bool IsImage(const CBaseObject* object);
