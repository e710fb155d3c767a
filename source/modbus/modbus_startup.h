#pragma once
// Creating and freeing the program's Modbus master and its global access queue "MAIN", and
// reading the link settings into the shared globals.
void CreateModbus();
void FreeModbus();
