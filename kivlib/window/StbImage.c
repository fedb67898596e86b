/* The single home of stb's image decoder and PNG writer: the bitmap object decodes PNG, JPEG,
   BMP and GIF from memory through it and saves PNG files with it. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
