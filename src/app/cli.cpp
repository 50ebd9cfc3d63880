// placeholder: replaced as this library is written
